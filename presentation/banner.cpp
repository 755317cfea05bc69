/*
 * Draws text in two passes: glyphs go into a caller-owned strip, then the strip goes to the
 * screen. Both passes walk character, column, row in that order. One running index therefore pairs
 * strip byte and pixel, and neither loop nest can change alone.
 */
#include "presentation/banner.h"

#include <cstring>

#include "assets/banner_font.h"
#include "platform/video_memory.h"

const uint8_t BANNER_ROW_SHADES[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 0};

namespace {

// The strip holds 35 characters; anything longer is cut there rather than overrun.
size_t strip_length(const char* text) {
  size_t n = std::strlen(text);
  return n < GLYPH_STRIP_BYTES / GLYPH_CELL_BYTES ? n : GLYPH_STRIP_BYTES / GLYPH_CELL_BYTES;
}

}  // namespace

void render_glyph_strip(uint8_t* strip, const char* text) {
  size_t n = strip_length(text);
  int i = 0;
  for (size_t j = 0; j < n; ++j) {
    uint8_t c = static_cast<uint8_t>(text[j]);
    for (int k = 0; k < 9; ++k) {
      for (int l = 0; l < 16; ++l) {
        // The font is eight columns wide, so the ninth stays blank; testing k first also keeps the
        // shift count from going negative.
        bool set = k < 8 && ((BANNER_FONT[c * 16 + l] >> (7 - k)) & 1) != 0;
        strip[i++] = set ? static_cast<uint8_t>(BANNER_BASE_COLOR + BANNER_ROW_SHADES[l]) : 0;
      }
    }
  }
}

void draw_banner_line(uint8_t* strip, uint16_t row, const char* text) {
  render_glyph_strip(strip, text);
  int y0 = row * 16;
  int n = static_cast<int>(std::strlen(text));
  // Uses the uncut length: 12 characters start at (40 - 12) / 2 * 8 = 112, while 44 start at -16
  // and lose their first pixels to the x test.
  int x0 = ((40 - n) / 2) * 8;
  int drawn = static_cast<int>(strip_length(text));
  uint8_t* screen = video_memory_a000();
  int i = 0;
  for (int j = 0; j < drawn; ++j) {
    for (int k = 0; k < 9; ++k) {
      for (int l = 0; l < 16; ++l, ++i) {
        int x = x0 + 9 * j + k;
        int y = y0 + l;
        // Lines wider than the screen or rows below it are cut at the screen's edges.
        if (x >= 0 && x < 320 && y < 200) screen[y * 320 + x] = strip[i];
      }
    }
  }
}
