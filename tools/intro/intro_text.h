#pragma once
// Text in the console fonts: 8x16 for small print, 16x32 for headlines and the scroller.
#include <string>

#include "assets/fonts/psf_font.h"
#include "tools/encoder/flic_frame.h"

// Whether pixel (col, row) of the character's glyph is set; blank for characters the font lacks.
bool glyph_pixel(const PsfFont& font, char c, int col, int row);
int text_width(const PsfFont& font, const std::string& text);
// Draws the set pixels of `text` with index `base` + row / `rows_per_step` (a vertical
// gradient through consecutive palette entries; rows_per_step 0 keeps `base`).
void draw_text(FlicFrame& f, const PsfFont& font, int x, int y, const std::string& text,
               int base, int rows_per_step);
void draw_centred(FlicFrame& f, const PsfFont& font, int y, const std::string& text, int base,
                  int rows_per_step);
// Sets the pixels that draw_text would draw back to `index`.
void erase_text(FlicFrame& f, const PsfFont& font, int x, int y, const std::string& text,
                uint8_t index);
