#pragma once
// One line of text in the mode-13h screen: the built-in 8x16 font in 9-pixel cells, shaded row
// by row, centred on a grid of 40 columns of 8 pixels. The line is rendered into the glyph strip
// first, then copied to the screen.
#include <cstdint>

constexpr int GLYPH_STRIP_BYTES = 5120;  // 35 characters of 9 x 16 cells, column-major
constexpr int GLYPH_CELL_BYTES = 144;

extern uint16_t banner_base_color;
extern const uint8_t BANNER_ROW_SHADES[16];
// The work buffer; the presentation sets it at start.
extern uint8_t* glyph_strip;

void render_glyph_strip(const char* text);
void draw_banner_line(uint16_t row, const char* text);
