#pragma once
// The VGA character generator's 8x16 code page 437 font for text mode: glyph c at bytes
// c*16..c*16+15, one byte per row from the top, bit 7 the leftmost pixel.
#include <cstdint>

extern const uint8_t TEXT_FONT_8X16[4096];
