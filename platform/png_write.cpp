#include "platform/png_write.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

namespace {

// The caller says what went wrong, in its own words: libpng stays quiet.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

// A failed write leaves no file behind, and errno as the first failure set it.
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rgb, bool fast) {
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
  if (fast) {
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * width * 3));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) == 0) return true;
  int error = errno;
  std::remove(path);
  errno = error;
  return false;
}
