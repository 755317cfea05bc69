// Writes the decoded pixels of PNG files to standard output, so that a recording can be compared
// by its pictures rather than by the compressor's bytes: for each file a line "NAME WxH" and then
// its pixels as 8-bit RGB, row by row, whatever colour type the file was stored in.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool write_pixels(const char* path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "png_pixels: %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "png_pixels: %s: %s\n", path, image.message);
    return false;
  }
  const char* name = std::strrchr(path, '/');
  std::printf("%s %ux%u\n", name == nullptr ? path : name + 1, image.width, image.height);
  std::fwrite(pixels.data(), 1, pixels.size(), stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!write_pixels(argv[i])) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
