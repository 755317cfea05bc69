/*
 * Resizes RGB pictures with whole-number weights, dividing only when a finished pixel is needed.
 * Preparation works out which source pixels each output pixel covers on both axes. The first pass
 * then stores each source row at output width, as undivided sums, finished pixels or both, and the
 * second pass copies or blends those rows into output rows. Preparing for new sizes clears the
 * stored rows, so the source rows must go through the first pass again before output is drawn.
 */
#include "frontends/area_scale.h"

#include <algorithm>
#include <cstring>

namespace {

// Output i spans [i * source, (i + 1) * source) and source j spans [j * out, (j + 1) * out), in
// units of 1 / (source * out) of the whole length: every overlap is a whole number.
void prepare_axis(AreaAxis& axis, int source, int out) {
  // For source 3 and out 2, output 0 spans [0, 3) and takes source 0 with weight 2 and source 1
  // with weight 1; output 1 takes source 1 with 1 and source 2 with 2. `first` becomes 0, 2, 4.
  axis.source = source;
  axis.out = out;
  // The leading 0 gives each output i a `first[i + 1]` to end at, and makes `first` non-empty even
  // for an output size of 0, which marks the axis as prepared.
  axis.first.assign(1, 0);
  axis.index.clear();
  axis.weight.clear();
  for (int i = 0; i < out; ++i) {
    int64_t begin = int64_t{i} * source;
    int64_t end = begin + source;
    for (int64_t j = begin / out; j < source && j * out < end; ++j) {
      int64_t overlap = std::min(end, (j + 1) * out) - std::max(begin, j * out);
      if (overlap <= 0) continue;
      axis.index.push_back(static_cast<uint32_t>(j));
      axis.weight.push_back(static_cast<uint32_t>(overlap));
    }
    axis.first.push_back(static_cast<uint32_t>(axis.index.size()));
  }
}

}  // namespace

void prepare_area_scaler(AreaScaler& scaler, int width, int height, int out_width, int out_height) {
  width = std::max(0, width);
  height = std::max(0, height);
  out_width = std::max(0, out_width);
  out_height = std::max(0, out_height);
  // With equal sizes the stored rows survive, which lets a caller redo just the changed ones. The
  // test for an empty `first` keeps a scaler that was never prepared from passing as ready for
  // size 0.
  if (scaler.across.source == width && scaler.across.out == out_width &&
      scaler.down.source == height && scaler.down.out == out_height && !scaler.across.first.empty()) {
    return;
  }
  prepare_axis(scaler.across, width, out_width);
  prepare_axis(scaler.down, height, out_height);
  scaler.rows.assign(static_cast<size_t>(height) * out_width * 3, 0);
  scaler.packed.assign(static_cast<size_t>(height) * out_width, 0);
  scaler.down_blends = false;
  scaler.down_copies = false;
  for (int y = 0; y < out_height; ++y) {
    // Going from 2 rows to 3, output rows 0 and 2 lie inside one source row and row 1 takes half
    // from each, so both flags end up set.
    bool one = scaler.down.first[y + 1] - scaler.down.first[y] == 1;
    scaler.down_blends = scaler.down_blends || !one;
    scaler.down_copies = scaler.down_copies || one;
  }
}

namespace {

// Divides sums of at most 255 * total by `total` with rounding. A reciprocal of 48 fraction
// bits is exact while total stays below 2^20 (the sum times the reciprocal's rounding error
// stays below 1 / total); larger totals divide.
struct Divider {
  uint64_t total;
  uint64_t half;
  uint64_t reciprocal;
  bool exact_reciprocal;
};

// The reciprocal is rounded up so that exact multiples do not come out one too low. For total 3,
// half is 1, and a sum of 5 gives 6 / 3 = 2. A total of 0 becomes 1 to keep the division defined.
Divider divider_for(uint64_t total) {
  Divider d{};
  d.total = total == 0 ? 1 : total;
  d.half = d.total / 2;
  d.reciprocal = ((uint64_t{1} << 48) + d.total - 1) / d.total;
  d.exact_reciprocal = d.total < (uint64_t{1} << 20);
  return d;
}

// For sums up to 255 * total the product stays below 2^56, so it fits 64 bits.
inline uint32_t divide(const Divider& d, uint64_t sum) {
  uint64_t v = d.exact_reciprocal ? ((sum + d.half) * d.reciprocal) >> 48 : (sum + d.half) / d.total;
  return static_cast<uint32_t>(v > 255 ? 255 : v);
}

// RGB24 is written byte by byte and does not depend on host byte order; the other layout stores a
// whole word, so its line must be aligned for 32 bits.
void put_pixel(uint8_t* line, int x, uint32_t word, PixelLayout layout) {
  if (layout == PixelLayout::RGB24) {
    line[x * 3] = static_cast<uint8_t>(word >> 16);
    line[x * 3 + 1] = static_cast<uint8_t>(word >> 8);
    line[x * 3 + 2] = static_cast<uint8_t>(word);
  } else {
    reinterpret_cast<uint32_t*>(line)[x] = word;
  }
}

void copy_packed_row(const AreaScaler& scaler, int source_row, uint8_t* line, PixelLayout layout) {
  const uint32_t* words = &scaler.packed[size_t(source_row) * scaler.across.out];
  // Packed words already have this layout, so the row is copied whole.
  if (layout == PixelLayout::XRGB8888) {
    std::memcpy(line, words, size_t(scaler.across.out) * 4);
    return;
  }
  for (int x = 0; x < scaler.across.out; ++x) put_pixel(line, x, words[x], layout);
}

// The stored sums carry a factor of the source width and the weights here add the source height,
// so the divider must be for width * height. Reducing 2 x 2 values 10, 20 / 30, 41 to one pixel
// gives row sums 30 and 71, then 101, and (101 + 2) / 4 = 25.
void blend_row(const AreaScaler& scaler, int y, const Divider& divider, uint8_t* line,
               PixelLayout layout) {
  const AreaAxis& a = scaler.across;
  const AreaAxis& d = scaler.down;
  for (int x = 0; x < a.out; ++x) {
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t k = d.first[y]; k < d.first[y + 1]; ++k) {
      const uint32_t* p = &scaler.rows[(size_t(d.index[k]) * a.out + x) * 3];
      uint64_t w = d.weight[k];
      sum[0] += p[0] * w;
      sum[1] += p[1] * w;
      sum[2] += p[2] * w;
    }
    uint32_t word = (divide(divider, sum[0]) << 16) | (divide(divider, sum[1]) << 8) |
                    divide(divider, sum[2]);
    put_pixel(line, x, word, layout);
  }
}

}  // namespace

// `rgb` points at row 0 of the whole picture, whatever `first` is. Rows outside the picture are
// cut off.
void scale_source_rows(AreaScaler& scaler, const uint8_t* rgb, int first, int last) {
  const AreaAxis& a = scaler.across;
  Divider divider = divider_for(uint64_t(a.source));
  first = std::max(first, 0);
  last = std::min(last, scaler.down.source - 1);
  for (int y = first; y <= last; ++y) {
    const uint8_t* row = rgb + static_cast<size_t>(y) * a.source * 3;
    uint32_t* out = &scaler.rows[static_cast<size_t>(y) * a.out * 3];
    uint32_t* words = &scaler.packed[static_cast<size_t>(y) * a.out];
    for (int x = 0; x < a.out; ++x) {
      uint32_t k = a.first[x];
      uint32_t taps = a.first[x + 1] - k;
      const uint8_t* p = row + a.index[k] * 3;
      // Allowed only when no output row blends, because this path leaves `rows` unwritten.
      if (taps == 1 && !scaler.down_blends) {
        // Inside one source pixel: that pixel, nothing to add up.
        words[x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        continue;
      }
      // 32 bits hold these sums for widths up to 16843009, as each is at most 255 * width.
      uint32_t r = 0, g = 0, b = 0;
      for (; k < a.first[x + 1]; ++k) {
        p = row + a.index[k] * 3;
        uint32_t w = a.weight[k];
        r += p[0] * w;
        g += p[1] * w;
        b += p[2] * w;
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
      // When all output rows blend, nothing reads `packed` and the three divisions are saved.
      if (scaler.down_copies) {
        words[x] = (divide(divider, r) << 16) | (divide(divider, g) << 8) | divide(divider, b);
      }
    }
  }
}

// Both ranges include their last row. With 3 source rows and 2 output rows, source row 1 gives 2 /
// 3 = 0 for the first and (4 + 2) / 3 - 1 = 1 for the last, so both output rows are redone.
void output_rows_reached(const AreaScaler& scaler, int first, int last, int* out_first, int* out_last) {
  const AreaAxis& d = scaler.down;
  // Output row i covers source rows [i * source / out, ((i + 1) * source - 1) / out].
  *out_first = static_cast<int>((int64_t{first} * d.out) / std::max(1, d.source));
  *out_last = static_cast<int>((int64_t{last + 1} * d.out + d.source - 1) / std::max(1, d.source)) - 1;
  *out_first = std::clamp(*out_first, 0, std::max(0, d.out - 1));
  *out_last = std::clamp(*out_last, 0, d.out - 1);
}

void scale_output_rows(const AreaScaler& scaler, int first, int last, uint8_t* out, size_t pitch,
                       PixelLayout layout) {
  const AreaAxis& a = scaler.across;
  const AreaAxis& d = scaler.down;
  // An empty source has no rows to take from; `out` stays untouched.
  if (a.source <= 0 || d.source <= 0) return;
  Divider divider = divider_for(uint64_t(a.source) * uint64_t(d.source));
  first = std::max(first, 0);
  last = std::min(last, d.out - 1);
  for (int y = first; y <= last; ++y) {
    uint8_t* line = out + pitch * static_cast<size_t>(y);
    // Chosen per row, since copied and blended rows can alternate within one picture.
    bool inside_one_row = d.first[y + 1] - d.first[y] == 1;
    if (inside_one_row) {
      copy_packed_row(scaler, static_cast<int>(d.index[d.first[y]]), line, layout);
    } else {
      blend_row(scaler, y, divider, line, layout);
    }
  }
}

void scale_by_area(const uint8_t* rgb, int width, int height, int out_width, int out_height,
                   RgbImage& out) {
  out.width = std::max(0, out_width);
  out.height = std::max(0, out_height);
  // An empty source therefore yields a black picture of the requested size. `rgb` must not point
  // into `out`, whose pixels are overwritten here before the source is read.
  out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  if (width <= 0 || height <= 0 || out.width == 0 || out.height == 0) return;
  AreaScaler scaler;
  prepare_area_scaler(scaler, width, height, out.width, out.height);
  scale_source_rows(scaler, rgb, 0, height - 1);
  scale_output_rows(scaler, 0, out.height - 1, out.rgb.data(), size_t(out.width) * 3,
                    PixelLayout::RGB24);
}
