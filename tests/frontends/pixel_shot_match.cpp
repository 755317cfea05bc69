// pixel_shot_match SHOT.png COLUMNS ROWS LIMIT STILL.png...: the screenshot of a terminal window
// (its text area exactly, COLUMNS x ROWS cells) showing mode 13h as pixels, brought back to
// 320x200 by taking the pixel at the centre of where each source pixel is drawn, against every
// 320x200 still given. Prints the best still with its root-mean-square difference (0..255) and
// exits 0 when that is at most LIMIT (and the picture has at least four colours, so that a
// blank screen cannot match a blank still).
// pixel_shot_match --leftover SHOT.png COLUMNS ROWS: the share of the picture's area that is
// neither near white nor near black (what a picture left on the screen would show), in percent.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/terminal_pixels.h"
#include "tests/frontends/png_rgb.h"

namespace {

using Rgb = RgbImage;

bool read_rgb(const char* path, Rgb& image) { return read_png_rgb("pixel_shot_match", path, image); }

// Where the program puts the picture on this terminal.
TerminalPixels placed(const Rgb& shot, int columns, int rows) {
  TerminalPixels p{};
  p.kind = TerminalGraphics::SIXEL;
  p.cell_width = shot.width / columns;
  p.cell_height = shot.height / rows;
  place_terminal_pixels(p, columns, rows);
  return p;
}

const uint8_t* at(const Rgb& image, int x, int y) {
  return image.rgb.data() + (size_t(y) * image.width + x) * 3;
}

}  // namespace

int main(int argc, char** argv) {
  bool leftover = argc > 1 && std::strcmp(argv[1], "--leftover") == 0;
  int first = leftover ? 2 : 1;
  if (argc < first + 3 || (!leftover && argc < 6)) {
    std::fprintf(stderr, "usage: pixel_shot_match SHOT.png COLUMNS ROWS LIMIT STILL.png... | "
                         "--leftover SHOT.png COLUMNS ROWS\n");
    return 2;
  }
  Rgb shot;
  if (!read_rgb(argv[first], shot)) return 2;
  TerminalPixels p = placed(shot, std::atoi(argv[first + 1]), std::atoi(argv[first + 2]));
  const PictureRect& r = p.rect;
  if (r.width <= 0 || r.x + r.width > shot.width || r.y + r.height > shot.height) {
    std::fprintf(stderr, "pixel_shot_match: no room for the picture in %dx%d\n", shot.width, shot.height);
    return 2;
  }
  if (leftover) {
    size_t coloured = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        const uint8_t* c = at(shot, x, y);
        int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
        bool plain = (lo > 200) || (hi < 56);
        if (!plain) coloured++;
      }
    }
    std::printf("%.3f\n", 100.0 * double(coloured) / double(size_t(r.width) * r.height));
    return 0;
  }
  // The pixel under the centre of each source pixel's place.
  std::vector<uint8_t> back(size_t(320) * 200 * 3);
  for (int sy = 0; sy < 200; ++sy) {
    int y = r.y + int((sy + 0.5) * r.height / 200.0);
    for (int sx = 0; sx < 320; ++sx) {
      int x = r.x + int((sx + 0.5) * r.width / 320.0);
      std::memcpy(&back[(size_t(sy) * 320 + sx) * 3], at(shot, x, y), 3);
    }
  }
  std::set<uint32_t> colours;
  for (size_t k = 0; k < back.size(); k += 3) {
    colours.insert(uint32_t(back[k]) << 16 | uint32_t(back[k + 1]) << 8 | back[k + 2]);
  }
  if (colours.size() < 4) {
    std::printf("the picture is %zu colours only\n", colours.size());
    return 1;
  }
  double limit = std::atof(argv[4]);
  double best = 1e9;
  std::string best_name;
  for (int i = 5; i < argc; ++i) {
    Rgb still;
    if (!read_rgb(argv[i], still)) return 2;
    if (still.width != 320 || still.height != 200) continue;
    double sum = 0;
    for (size_t k = 0; k < back.size(); ++k) {
      double d = double(back[k]) - double(still.rgb[k]);
      sum += d * d;
    }
    double rms = std::sqrt(sum / double(back.size()));
    if (rms < best) {
      best = rms;
      best_name = argv[i];
    }
  }
  std::printf("best %s rms %.2f\n", best_name.c_str(), best);
  return best <= limit ? 0 : 1;
}
