#pragma once
// The bold 8x16 face of the closing banners: glyph c at bytes c*16..c*16+15, one byte per row
// from the top, bit 7 the leftmost pixel.
#include <cstdint>

extern const uint8_t BANNER_FONT[4096];
