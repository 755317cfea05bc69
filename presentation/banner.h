#pragma once
// One line of text in the mode-13h screen: the built-in 8x16 font in 9-pixel cells, shaded row
// by row, centred on a grid of 40 columns of 8 pixels. The line is rendered into a glyph strip of
// GLYPH_STRIP_BYTES (the show's work buffer) first, then copied to the screen.
#include <cstdint>

constexpr int GLYPH_STRIP_BYTES = 5120;  // 35 characters of 9 x 16 cells, column-major
constexpr int GLYPH_CELL_BYTES = 144;

constexpr uint16_t BANNER_BASE_COLOR = 32;
extern const uint8_t BANNER_ROW_SHADES[16];

void render_glyph_strip(uint8_t* strip, const char* text);
void draw_banner_line(uint8_t* strip, uint16_t row, const char* text);
