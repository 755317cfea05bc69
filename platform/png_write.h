#pragma once
#include <cstdint>

// Writes an 8-bit RGB picture as PNG; false (the reason in errno, no file left) when it cannot. `fast` trades size for speed (recordings of many frames).
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rgb, bool fast);

// How a paletted picture is stored. The decoded pixels are the same whatever the choice.
struct PngPacking {
  int level;     // zlib's compression level, 0 to 9
  int strategy;  // zlib's Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE or Z_FIXED
  int filters;   // libpng's PNG_FILTER_* bits
};

// Writes a picture of palette indices as a paletted PNG: `palette` holds 256 colours as 8-bit
// red, green, blue. The pixels' shape goes into pHYs, so that a viewer shows the whole picture at
// `shown_width` : `shown_height` (4:3 on a VGA monitor, whatever the mode's pixel count).
bool write_png_indexed(const char* path, int width, int height, const uint8_t* indices,
                       const uint8_t* palette, int shown_width, int shown_height,
                       const PngPacking& packing);
