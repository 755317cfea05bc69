// A colour-cycled plasma under the logo with the board's scroller along the bottom.
#include <cmath>
#include <string>

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

constexpr int PLASMA_TOP = 102;
constexpr int PLASMA_BOTTOM = 164;
constexpr int SCROLL_Y = 168;
constexpr int SCROLL_STEP = 8;

constexpr char SCROLL_TEXT[] =
    "                    WELCOME TO GLIMMERHOLD ... 4 NODES ONLINE 24 HOURS ... 14.4K AND "
    "28.8K ... DIAL +1-555-0142 ... SYSOP MORGAN VALE ... FIDONET 1:555/42 ... NEW USERS "
    "ALWAYS WELCOME ...                    ";

// The first and last stops are equal, so the colours wrap without a jump as the phase turns.
// SCROLL_STOPS keeps the same rule.
const Rgb PLASMA_STOPS[] = {{8, 0, 20},  {40, 0, 40}, {63, 12, 30}, {63, 40, 8},
                            {63, 63, 30}, {10, 50, 50}, {4, 16, 48}, {8, 0, 20}};
const Rgb SCROLL_STOPS[] = {{63, 20, 20}, {63, 50, 10}, {30, 63, 20}, {10, 50, 63},
                            {40, 20, 63}, {63, 20, 20}};

// The pixels are computed once for the whole scene; the movement comes from set_plasma_colours
// turning the palette underneath them.
void draw_plasma(FlicFrame& f) {
  for (int y = PLASMA_TOP; y < PLASMA_BOTTOM; ++y) {
    for (int x = 0; x < SCREEN_W; ++x) {
      double dx = x - 160.0;
      double dy = (y - 133.0) * 2.0;
      double v = std::sin(x / 19.0) + std::sin((y * 2.0 + x) / 27.0) +
                 std::sin(std::sqrt(dx * dx + dy * dy) / 14.0) + std::sin((x - y * 3.0) / 41.0);
      // Four sines sum to between -4 and 4, so the scaled value runs from 0 to 128, with v = 0
      // giving 64. The mask wraps it into the table, which needs EFFECT_ENTRIES to be a power of
      // two.
      int index = static_cast<int>((v + 4.0) * 16.0) & (EFFECT_ENTRIES - 1);
      at(f, x, y) = static_cast<uint8_t>(EFFECT_FIRST + index);
    }
  }
}

void set_plasma_colours(FlicFrame& f, int phase, int scale) {
  for (int i = 0; i < EFFECT_ENTRIES; ++i) {
    Rgb c = along(PLASMA_STOPS, 8, (i + phase) & (EFFECT_ENTRIES - 1), EFFECT_ENTRIES);
    set_colour(f, EFFECT_FIRST + i, scaled(c, scale, 16));
  }
}

void set_scroll_colours(FlicFrame& f, int phase) {
  for (int r = 0; r < GRADIENT_ROWS; ++r) {
    set_colour(f, GRADIENT_FIRST + r, along(SCROLL_STOPS, 6, (r * 2 + phase) % 64, 64));
  }
}

// Column `col` of the scroll text, counted from its first letter.
void draw_scroller(IntroShow& show, int offset) {
  const PsfFont& font = show.fonts.large;
  std::string text = SCROLL_TEXT;
  int cw = static_cast<int>(font.width);
  for (int row = 0; row < static_cast<int>(font.height); ++row) {
    for (int x = 0; x < SCREEN_W; ++x) {
      int col = offset + x;
      size_t ch = static_cast<size_t>(col / cw);
      // Columns before or past the text count as blank, and the tests come first so that text[ch]
      // is read only inside it.
      bool set = col >= 0 && ch < text.size() && glyph_pixel(font, text[ch], col % cw, row);
      // Blank pixels are written too, which removes the letters of the previous offset. The row
      // picks the palette entry, so the colours run down each glyph.
      at(show.frame, x, SCROLL_Y + row) = set ? static_cast<uint8_t>(GRADIENT_FIRST + row) : 0;
    }
  }
}

int scroll_text_columns(const IntroShow& show) {
  return static_cast<int>(std::string(SCROLL_TEXT).size()) * static_cast<int>(show.fonts.large.width);
}

}  // namespace

void run_plasma_scene(IntroShow& show) {
  set_plasma_colours(show.frame, 0, 0);
  draw_plasma(show.frame);
  int scroll_end = scroll_text_columns(show) - SCREEN_W;
  for (int t = 0; t < PLASMA_FRAMES; ++t) {
    int fade_out = PLASMA_FRAMES - 1 - t;
    // Frames 0 to 15 rise from black, the last 16 fall from 15 to 0, and 16 is full brightness in
    // between.
    int scale = t < 16 ? t : fade_out < 16 ? fade_out : 16;
    set_plasma_colours(show.frame, t * 2, scale);
    set_scroll_colours(show.frame, t * 3);
    int offset = (t - 10) * SCROLL_STEP;
    // Scrolling starts at frame 10. scroll_end is the last offset at which the text still spans
    // the screen; past it the last picture stays.
    if (offset >= 0 && offset <= scroll_end) draw_scroller(show, offset);
    emit_frame(show);
  }
}
