#pragma once
#include <cstdint>

// Writes an 8-bit RGB picture as PNG. `fast` trades size for speed (recordings of many frames).
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rgb, bool fast);
