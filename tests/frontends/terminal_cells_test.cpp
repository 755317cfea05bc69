// The monitor picture as terminal cells: text cells with their DAC colours, and mode 13h as
// half blocks whose colours average the pixels they cover.
#include <gtest/gtest.h>

#include <cstring>

#include "frontends/terminal_cells.h"
#include "platform/machine.h"

namespace {

constexpr int FIRST_COLOUR_ENTRY = 0;

// A text-mode state with the VGA's usual attribute palette and a DAC whose entry n is (n, 2n, 3n)
// within 0..63.
ScreenState text_state() {
  ScreenState s{};
  s.mode = 0x03;
  const uint8_t attributes[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::memcpy(s.attribute_palette, attributes, 16);
  for (int n = FIRST_COLOUR_ENTRY; n < 256; ++n) {
    s.dac[n * 3] = uint8_t(n % 64);
    s.dac[n * 3 + 1] = uint8_t((n * 2) % 64);
    s.dac[n * 3 + 2] = uint8_t((n * 3) % 64);
  }
  s.memory.assign(TEXT_COLUMNS * TEXT_ROWS * 2, 0);
  for (size_t i = 0; i < s.memory.size(); i += 2) {
    s.memory[i] = ' ';
    s.memory[i + 1] = 0x07;
  }
  s.blink_on = 1;
  return s;
}

void put_char(ScreenState& s, int row, int column, uint8_t ch, uint8_t attribute) {
  s.memory[(row * TEXT_COLUMNS + column) * 2] = ch;
  s.memory[(row * TEXT_COLUMNS + column) * 2 + 1] = attribute;
}

void expect_rgb(const uint8_t* got, uint8_t r, uint8_t g, uint8_t b, const char* what) {
  EXPECT_EQ(got[0], r) << what;
  EXPECT_EQ(got[1], g) << what;
  EXPECT_EQ(got[2], b) << what;
}

const TerminalCell& cell(const TerminalGrid& grid, int row, int column) {
  return grid.cells[size_t(row) * grid.columns + column];
}

TEST(TerminalCells, TextCellsTakeTheirColoursThroughTheAttributePaletteAndTheDac) {
  ScreenState s = text_state();
  put_char(s, 0, 0, 0x01, 0x1E);  // smiley, yellow (palette 3Eh) on blue (palette 1)
  TerminalGrid grid;
  TerminalCursor cursor;
  TerminalGridWork work;
  build_terminal_grid(s, 80, 25, 0, 0, work, grid, cursor);
  const TerminalCell& c = cell(grid, 0, 0);
  EXPECT_EQ(c.glyph, U'\u263A');
  // Entry 3Eh = 62: (62, 124 % 64 = 60, 186 % 64 = 58), six bits widened to eight.
  expect_rgb(c.fg, 62 << 2 | 62 >> 4, 60 << 2 | 60 >> 4, 58 << 2 | 58 >> 4, "foreground");
  expect_rgb(c.bg, 1 << 2, 2 << 2, 3 << 2, "background");
}

TEST(TerminalCells, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  ScreenState s = text_state();
  put_char(s, 3, 4, 'X', 0x9F);  // blinking white on blue
  TerminalGrid grid;
  TerminalCursor cursor;
  TerminalGridWork work;
  build_terminal_grid(s, 80, 25, 0, 0, work, grid, cursor);
  EXPECT_EQ(cell(grid, 3, 4).glyph, U'X');
  s.blink_on = 0;
  build_terminal_grid(s, 80, 25, 0, 0, work, grid, cursor);
  EXPECT_EQ(cell(grid, 3, 4).glyph, U' ');
  expect_rgb(cell(grid, 3, 4).bg, 1 << 2, 2 << 2, 3 << 2, "background");
}

TEST(TerminalCells, FullBlocksAreSpacesInTheForegroundColour) {
  ScreenState s = text_state();
  put_char(s, 1, 1, 0xDB, 0x04);
  TerminalGrid grid;
  TerminalCursor cursor;
  TerminalGridWork work;
  build_terminal_grid(s, 80, 25, 0, 0, work, grid, cursor);
  const TerminalCell& c = cell(grid, 1, 1);
  EXPECT_EQ(c.glyph, U' ');
  expect_rgb(c.bg, 4 << 2, 8 << 2, 12 << 2, "block colour");
}

TEST(TerminalCells, TextScreenIsCentredAndTheCursorFollowsIt) {
  ScreenState s = text_state();
  put_char(s, 0, 0, 'A', 0x07);
  s.cursor_row = 23;
  s.cursor_column = 16;
  TerminalGrid grid;
  TerminalCursor cursor;
  TerminalGridWork work;
  build_terminal_grid(s, 100, 31, 0, 0, work, grid, cursor);
  EXPECT_EQ(cell(grid, 3, 10).glyph, U'A');
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 26);
  EXPECT_EQ(cursor.column, 26);
  expect_rgb(cell(grid, 0, 0).bg, 0, 0, 0, "border");
  // A smaller terminal shows the top-left part.
  build_terminal_grid(s, 60, 20, 0, 0, work, grid, cursor);
  EXPECT_EQ(cell(grid, 0, 0).glyph, U'A');
  EXPECT_FALSE(cursor.visible);
}

ScreenState graphics_state() {
  ScreenState s{};
  s.mode = 0x13;
  for (int n = 0; n < 256; ++n) {
    s.dac[n * 3] = uint8_t(n & 63);
    s.dac[n * 3 + 1] = 0;
    s.dac[n * 3 + 2] = uint8_t(63 - (n & 63));
  }
  s.memory.assign(320 * 200, 0);
  return s;
}

// The picture the terminal reduces is the monitor's: each pixel its DAC entry, each 6-bit
// component widened to 8 bits by repeating its top bits (0 -> 0, 32 -> 130, 63 -> 255).
TEST(TerminalCells, Mode13hPictureIsEachPixelsDacEntryInEightBits) {
  ScreenState s = graphics_state();
  for (size_t i = 0; i < s.memory.size(); ++i) s.memory[i] = uint8_t(i * 7 + i / 320);
  ScreenPicture picture;
  render_mode_13h(s, picture);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  ASSERT_EQ(picture.rgb.size(), size_t(320) * 200 * 3);
  size_t wrong = 0;
  for (size_t i = 0; i < s.memory.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      int six = s.dac[s.memory[i] * 3 + c];
      wrong += picture.rgb[i * 3 + c] != ((six << 2) | (six >> 4));
    }
  }
  EXPECT_EQ(wrong, 0u);
  const uint8_t widened[][2] = {{0, 0}, {1, 4}, {32, 130}, {62, 251}, {63, 255}};
  for (const auto& w : widened) EXPECT_EQ(dac_to_8bit(w[0]), w[1]) << int(w[0]);
}

TEST(TerminalCells, HalfBlocksAverageThePixelsOfEachHalf) {
  // 320x200 onto 80x25 cells of unknown shape: 64x48 half cells from column 8, so each half cell
  // covers 5 x 4.17 pixels.
  ScreenState s = graphics_state();
  // Left fifth of the first cell's columns bright (entry 63: red 63, blue 0), the rest 0 (blue 63).
  for (int y = 0; y < 200; ++y) s.memory[y * 320] = 63;
  TerminalGrid grid;
  TerminalCursor cursor;
  TerminalGridWork work;
  build_terminal_grid(s, 80, 24, 0, 0, work, grid, cursor);
  EXPECT_FALSE(cursor.visible);
  const TerminalCell& first = cell(grid, 0, 8);
  EXPECT_EQ(first.glyph, U' ');  // both halves the same mix
  // One column in five is red: red 255 / 5 = 51, blue 255 * 4 / 5 = 204.
  expect_rgb(first.bg, 51, 0, 204, "mixed cell");
  const TerminalCell& next = cell(grid, 0, 9);
  expect_rgb(next.bg, 0, 0, 255, "plain cell");
  expect_rgb(cell(grid, 0, 7).bg, 0, 0, 0, "left of the picture");
}

TEST(TerminalCells, HalfBlocksCarryTopInForegroundAndBottomInBackground) {
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0,   // top row: red, green
                         0, 0, 255, 0, 255, 0};  // bottom row: blue, green
  TerminalGrid grid{2, 1, std::vector<TerminalCell>(2)};
  put_half_blocks(rgb, 2, 2, 0, 0, grid);
  EXPECT_EQ(grid.cells[0].glyph, UPPER_HALF_BLOCK);
  expect_rgb(grid.cells[0].fg, 255, 0, 0, "top");
  expect_rgb(grid.cells[0].bg, 0, 0, 255, "bottom");
  EXPECT_EQ(grid.cells[1].glyph, U' ');  // one colour: a space does it
  expect_rgb(grid.cells[1].bg, 0, 255, 0, "both");
}

}  // namespace
