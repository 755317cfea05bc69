#pragma once
// A grey PNG of zeros at any depth, written row by row: a picture of a billion pixels is one zlib
// stream of zeros, about a thousandth of its bytes, made without holding the picture.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool write_grey_png(const std::string& path, uint32_t width, uint32_t height, int depth) {
  // Made before libpng's jump point, so that an error jumps over no destructor.
  const std::vector<uint8_t> row((static_cast<size_t>(width) * static_cast<size_t>(depth) + 7) / 8, 0);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}
