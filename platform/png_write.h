#pragma once
#include <cstdint>

// Writes an 8-bit RGB picture as PNG; false (the reason in errno, no file left) when it cannot. `fast` trades size for speed (recordings of many frames).
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rgb, bool fast);
