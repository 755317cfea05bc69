#include "platform/frontends/area_scale.h"

#include <algorithm>

namespace {

struct Tap {
  int source;
  int64_t weight;
};

// For each output index, the source indices it covers and how much of each. Positions are
// counted in units of 1/(source * out) so that every overlap is a whole number: output i spans
// [i * source, (i + 1) * source) and source j spans [j * out, (j + 1) * out); the weights of
// one output add up to `source`.
std::vector<std::vector<Tap>> taps_for(int source, int out) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(out));
  for (int i = 0; i < out; ++i) {
    int64_t begin = int64_t{i} * source;
    int64_t end = begin + source;
    for (int j = static_cast<int>(begin / out); j < source && int64_t{j} * out < end; ++j) {
      int64_t lo = std::max(begin, int64_t{j} * out);
      int64_t hi = std::min(end, int64_t{j + 1} * out);
      if (hi > lo) taps[static_cast<size_t>(i)].push_back({j, hi - lo});
    }
  }
  return taps;
}

}  // namespace

void scale_by_area(const uint8_t* rgb, int width, int height, int out_width, int out_height,
                   RgbImage& out) {
  out.width = out_width;
  out.height = out_height;
  out.rgb.assign(static_cast<size_t>(std::max(0, out_width)) * std::max(0, out_height) * 3, 0);
  if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return;
  std::vector<std::vector<Tap>> xs = taps_for(width, out_width);
  std::vector<std::vector<Tap>> ys = taps_for(height, out_height);
  const int64_t total = int64_t{width} * height;
  for (int oy = 0; oy < out_height; ++oy) {
    for (int ox = 0; ox < out_width; ++ox) {
      int64_t sum[3] = {0, 0, 0};
      for (const Tap& ty : ys[static_cast<size_t>(oy)]) {
        const uint8_t* row = rgb + static_cast<size_t>(ty.source) * width * 3;
        for (const Tap& tx : xs[static_cast<size_t>(ox)]) {
          int64_t w = ty.weight * tx.weight;
          const uint8_t* p = row + static_cast<size_t>(tx.source) * 3;
          sum[0] += p[0] * w;
          sum[1] += p[1] * w;
          sum[2] += p[2] * w;
        }
      }
      uint8_t* o = &out.rgb[(static_cast<size_t>(oy) * out_width + ox) * 3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
}
