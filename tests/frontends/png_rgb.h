#pragma once
// Reading a PNG of any kind as 8-bit RGB, for the picture-comparing tools of the front-end
// tests; a failure is said on stderr under the tool's name.
#include <png.h>

#include <cstdio>

#include "frontends/area_scale.h"

inline bool read_png_rgb(const char* tool, const char* path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, path, png.message);
    return false;
  }
  return true;
}
