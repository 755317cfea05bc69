/*
 * Fills the text font's table by looking up each code's Unicode character in a single font, once
 * the cell size is known to fit, and gives up at the first character the font lacks.
 */
#include <cstdio>

#include "assets/fonts/font_tables.h"
#include "base/cp437.h"

ResultCode check_cell_size(const PsfFont& font, std::string* error) {
  if (font.width == 8 && font.height == CELL_ROWS) return 0;
  *error = "font cells are " + std::to_string(font.width) + "x" + std::to_string(font.height) +
           ", 8x16 needed";
  return FONT_WRONG_CELL;
}

ResultCode build_text_font(const PsfFont& font, uint8_t table[FONT_TABLE_BYTES],
                           std::string* error) {
  const ResultCode size_ok = check_cell_size(font, error);
  if (size_ok < 0) return size_ok;
  for (size_t code = 0; code < 256; ++code) {
    // Code 41h, for example, fills bytes 1040 to 1055. On failure the glyphs of lower codes stay
    // in the table.
    if (!copy_psf_glyph(font, CP437_TO_UNICODE[code], table + code * CELL_ROWS)) {
      char why[64];
      std::snprintf(why, sizeof why, "no glyph for code %02Xh (U+%04X)",
                    static_cast<unsigned>(code),
                    static_cast<unsigned>(CP437_TO_UNICODE[code]));
      *error = why;
      return FONT_GLYPH_MISSING;
    }
  }
  return 0;
}
