/*
 * Turns the machine's video state into a picture in two stages, so that drawing reads a copy and
 * not the live machine. capture_screen_state copies the mode, palettes, blink phases and displayed
 * memory into a ScreenState, and same_screen_state tells whether two such copies would look alike.
 * Rendering first yields one DAC index per pixel, cell by cell for text or straight from memory
 * for mode 13h; render_screen_state then expands the indices through the 8-bit palette.
 */
#include "platform/vga_render.h"

#include <algorithm>
#include <cstring>

#include "assets/text_font.h"

namespace {

constexpr int CURSOR_FIRST_LINE = 13;  // mode 03h's cursor: scan lines 13 and 14 of the cell
constexpr int CURSOR_LAST_LINE = 14;

// The DAC index that an attribute colour (0 to 15) shows.
uint8_t dac_index_of(const ScreenState& state, int colour) { return state.attribute_palette[colour & 0x0F]; }

// Writes a block 9 dots wide and 16 lines high straight into `picture`, which must already hold
// the full 720x400 indices.
void render_cell(const ScreenState& state, int row, int column, uint8_t* picture) {
  uint8_t ch = state.memory[(row * TEXT_COLUMNS + column) * 2];
  uint8_t attribute = state.memory[(row * TEXT_COLUMNS + column) * 2 + 1];
  int fg_colour = attribute & 0x0F;
  int bg_colour = (attribute >> 4) & 0x07;
  // Attribute bit 7 means blink, which leaves three bits for the background (colours 0 to 7). In
  // the off phase the glyph takes the background colour and so disappears.
  if ((attribute & 0x80) != 0 && !state.blink_on) fg_colour = bg_colour;
  const uint8_t fg = dac_index_of(state, fg_colour);
  const uint8_t bg = dac_index_of(state, bg_colour);
  bool cursor_here = state.cursor_on && row == state.cursor_row && column == state.cursor_column;
  bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
  for (int line = 0; line < 16; ++line) {
    uint8_t bits = TEXT_FONT_8X16[ch * 16 + line];
    bool cursor_line = cursor_here && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE;
    uint8_t* out = picture + (row * 16 + line) * TEXT_PICTURE_WIDTH + column * 9;
    for (int dot = 0; dot < 9; ++dot) {
      bool set;
      if (dot < 8) {
        set = (bits >> (7 - dot)) & 1;
      } else {
        // The font has only 8 dots a line. Codes C0h to DFh repeat the eighth dot in the ninth
        // column so that horizontal lines join across cells; other characters get a background gap
        // there.
        set = line_graphics && (bits & 1);
      }
      out[dot] = (set || cursor_line) ? fg : bg;
    }
  }
}

}  // namespace

uint8_t dac_to_8bit(uint8_t value) {
  value &= 0x3F;
  // Repeating the top two bits at the bottom makes full scale reach 255: 63 gives 252 + 3, 42
  // gives 168 + 2 = 170, and 0 stays 0.
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

void attribute_colour(const ScreenState& state, int colour, uint8_t out[3]) {
  const uint8_t* entry = state.dac + state.attribute_palette[colour & 0x0F] * 3;
  for (int c = 0; c < 3; ++c) out[c] = dac_to_8bit(entry[c]);
}

// Each pixel through a table of the 256 colours in 8 bits: a third faster than converting the
// three components of every pixel (see bench/README.md).
void render_mode_13h(const ScreenState& state, ScreenPicture& out) {
  uint8_t lookup[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) lookup[i][c] = dac_to_8bit(state.dac[i * 3 + c]);
  }
  out.width = MODE_13H_WIDTH;
  out.height = MODE_13H_HEIGHT;
  size_t pixels = size_t(out.width) * out.height;
  out.rgb.resize(pixels * 3);
  // Stops at the end of a shorter memory, such as the 4000 bytes of a text state.
  size_t n = std::min(pixels, state.memory.size());
  uint8_t* p = out.rgb.data();
  for (size_t i = 0; i < n; ++i, p += 3) std::memcpy(p, lookup[state.memory[i]], 3);
}

void capture_screen_state(const Machine& machine, uint64_t refresh, ScreenState& out) {
  const VgaState& vga = machine.vga;
  out.mode = vga.mode;
  std::memcpy(out.dac, machine.dac.rgb, sizeof out.dac);
  std::memcpy(out.attribute_palette, vga.attribute_palette, sizeof out.attribute_palette);
  if (vga.mode == 0x13) {
    // Mode 13h shows neither cursor nor blinking, and same_screen_state compares these fields in
    // every mode, so fixed zeros keep a blink phase from making equal pictures differ.
    out.cursor_row = out.cursor_column = out.cursor_on = out.blink_on = 0;
    out.memory.assign(vga.memory, vga.memory + MODE_13H_WIDTH * MODE_13H_HEIGHT);
    return;
  }
  out.cursor_row = vga.cursor_row;
  out.cursor_column = vga.cursor_column;
  // On for the first half of each period: the cursor shows in refreshes 0 to 7 and is hidden in 8
  // to 15.
  out.cursor_on = ((refresh / (CURSOR_BLINK_REFRESHES / 2)) % 2) == 0;
  out.blink_on = ((refresh / (CHARACTER_BLINK_REFRESHES / 2)) % 2) == 0;
  const uint8_t* text = vga.memory + TEXT_MEMORY_OFFSET;
  out.memory.assign(text, text + TEXT_COLUMNS * TEXT_ROWS * 2);
}

bool same_screen_state(const ScreenState& a, const ScreenState& b) {
  return a.mode == b.mode && a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column &&
         a.cursor_on == b.cursor_on && a.blink_on == b.blink_on &&
         std::memcmp(a.attribute_palette, b.attribute_palette, sizeof a.attribute_palette) == 0 &&
         std::memcmp(a.dac, b.dac, sizeof a.dac) == 0 && a.memory == b.memory;
}

void render_screen_indexed(const ScreenState& state, ScreenPicture& out) {
  for (size_t i = 0; i < sizeof out.palette; ++i) out.palette[i] = dac_to_8bit(state.dac[i]);
  if (state.mode == 0x13) {
    out.width = MODE_13H_WIDTH;
    out.height = MODE_13H_HEIGHT;
    // Mode 13h bytes are already DAC indices; the attribute palette is not applied.
    out.indices.assign(state.memory.begin(), state.memory.end());
    return;
  }
  out.width = TEXT_PICTURE_WIDTH;
  out.height = TEXT_PICTURE_HEIGHT;
  out.indices.resize(size_t(out.width) * out.height);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) render_cell(state, row, column, out.indices.data());
  }
}

void render_screen_state(const ScreenState& state, ScreenPicture& out) {
  render_screen_indexed(state, out);
  out.rgb.resize(out.indices.size() * 3);
  uint8_t* rgb = out.rgb.data();
  for (const uint8_t index : out.indices) {
    std::memcpy(rgb, &out.palette[index * 3], 3);
    rgb += 3;
  }
}
