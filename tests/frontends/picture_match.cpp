// picture_match A.png B.png [LIMIT]: how far two pictures of the monitor are apart once both are
// brought to 320x240 (4:3) by area; exit 0 when the root-mean-square difference (0..255) is at
// most LIMIT (default 8). With --size A.png it prints the width and height instead.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/area_scale.h"
#include "tests/frontends/png_rgb.h"

namespace {

bool read_rgb(const char* path, RgbImage& image) { return read_png_rgb("picture_match", path, image); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--size") == 0) {
    RgbImage image;
    if (!read_rgb(argv[2], image)) return 2;
    std::printf("%d %d\n", image.width, image.height);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture_match A.png B.png [LIMIT] | --size A.png\n");
    return 2;
  }
  double limit = argc > 3 ? std::atof(argv[3]) : 8.0;
  RgbImage a, b, sa, sb;
  if (!read_rgb(argv[1], a) || !read_rgb(argv[2], b)) return 2;
  scale_by_area(a.rgb.data(), a.width, a.height, 320, 240, sa);
  scale_by_area(b.rgb.data(), b.width, b.height, 320, 240, sb);
  double sum = 0;
  for (size_t i = 0; i < sa.rgb.size(); ++i) {
    double d = double(sa.rgb[i]) - double(sb.rgb[i]);
    sum += d * d;
  }
  double rms = std::sqrt(sum / double(sa.rgb.size()));
  std::printf("rms %.2f\n", rms);
  return rms <= limit ? 0 : 1;
}
