/*
 * Reads glyph bits from a PSF font and paints them into the picture, clipped at the screen edges.
 * Drawing and erasing share each_text_pixel, so the same font, position and text reach the same
 * pixels. Unset glyph bits are skipped, which leaves the background between the strokes as it was.
 */
#include "tools/intro/intro_text.h"

#include "tools/intro/intro_draw.h"

bool glyph_pixel(const PsfFont& font, char c, int col, int row) {
  // Going through unsigned char keeps bytes from 0x80 up from becoming huge code points where char
  // is signed.
  auto found = font.glyph_of.find(static_cast<char32_t>(static_cast<unsigned char>(c)));
  if (found == font.glyph_of.end()) return false;
  if (col < 0 || row < 0 || col >= static_cast<int>(font.width) || row >= static_cast<int>(font.height)) {
    return false;
  }
  // Rows take whole bytes with the leftmost pixel in the top bit: column 10 is byte 1, mask 0x20.
  size_t at_byte = static_cast<size_t>(found->second) * font.bytes_per_glyph +
                   static_cast<size_t>(row) * font.bytes_per_row + static_cast<size_t>(col / 8);
  return (font.glyphs[at_byte] & (0x80 >> (col % 8))) != 0;
}

int text_width(const PsfFont& font, const std::string& text) {
  return static_cast<int>(text.size() * font.width);
}

namespace {

template <typename Paint>
void each_text_pixel(const PsfFont& font, int x, int y, const std::string& text, Paint paint) {
  int w = static_cast<int>(font.width);
  int h = static_cast<int>(font.height);
  for (size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        int px = x + static_cast<int>(i) * w + col;
        if (on_screen(px, y + row) && glyph_pixel(font, text[i], col, row)) paint(px, y + row, row);
      }
    }
  }
}

}  // namespace

void draw_text(FlicFrame& f, const PsfFont& font, int x, int y, const std::string& text, int base,
               int rows_per_step) {
  each_text_pixel(font, x, y, text, [&](int px, int py, int row) {
    // With base 208 and rows_per_step 1, rows 0 to 31 use entries 208 to 239.
    int index = base + (rows_per_step > 0 ? row / rows_per_step : 0);
    at(f, px, py) = static_cast<uint8_t>(index);
  });
}

void draw_centred(FlicFrame& f, const PsfFont& font, int y, const std::string& text, int base,
                  int rows_per_step) {
  draw_text(f, font, (320 - text_width(font, text)) / 2, y, text, base, rows_per_step);
}

void erase_text(FlicFrame& f, const PsfFont& font, int x, int y, const std::string& text,
                uint8_t index) {
  each_text_pixel(font, x, y, text, [&](int px, int py, int) { at(f, px, py) = index; });
}
