#include "platform/png_write.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <numeric>

namespace {

// The caller says what went wrong, in its own words: libpng stays quiet.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// What differs between the two kinds of picture; the rest of a PNG is written alike.
struct PngLayout {
  int colour_type;
  int bytes_per_pixel;
  int level;     // zlib's, or -1 for its default
  int strategy;  // zlib's
  int filters;   // PNG_FILTER_* bits, or 0 for libpng's choice
  const uint8_t* palette;  // 256 colours for a paletted picture
  png_uint_32 per_x, per_y;  // pHYs, or 0 for none
};

// A failed write leaves no file behind, and errno as the first failure set it.
bool write_png(const char* path, int width, int height, const uint8_t* pixels, const PngLayout& layout) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error,
                                                on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    int error = errno;
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path);
    errno = error;
    return false;
  }
  png_init_io(png, file);
  if (layout.level >= 0) png_set_compression_level(png, layout.level);
  png_set_compression_strategy(png, layout.strategy);
  if (layout.filters != 0) png_set_filter(png, 0, layout.filters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               layout.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout.palette != nullptr) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = png_color{layout.palette[3 * i], layout.palette[3 * i + 1], layout.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours, 256);
  }
  if (layout.per_x != 0) png_set_pHYs(png, info, layout.per_x, layout.per_y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(layout.bytes_per_pixel);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * row_bytes));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) == 0) return true;
  int error = errno;
  std::remove(path);
  errno = error;
  return false;
}

}  // namespace

bool write_png_rgb(const char* path, int width, int height, const uint8_t* rgb, bool fast) {
  PngLayout layout{PNG_COLOR_TYPE_RGB, 3, -1, Z_DEFAULT_STRATEGY, 0, nullptr, 0, 0};
  if (fast) {
    layout.level = 1;
    layout.filters = PNG_FILTER_SUB;
  }
  return write_png(path, width, height, rgb, layout);
}

bool write_png_indexed(const char* path, int width, int height, const uint8_t* indices,
                       const uint8_t* palette, int shown_width, int shown_height,
                       const PngPacking& packing) {
  PngLayout layout{PNG_COLOR_TYPE_PALETTE, 1, packing.level, packing.strategy, packing.filters,
                   palette, 0, 0};
  // A pixel is as wide as the shown width over the pixel count; pHYs gives pixels per unit, so
  // each axis takes the other's factor.
  const long per_x = static_cast<long>(shown_height) * width;
  const long per_y = static_cast<long>(shown_width) * height;
  const long common = std::gcd(per_x, per_y);
  if (common > 0) {
    layout.per_x = static_cast<png_uint_32>(per_x / common);
    layout.per_y = static_cast<png_uint_32>(per_y / common);
  }
  return write_png(path, width, height, indices, layout);
}
