#include "tools/encoder/quantise.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "tools/encoder/flic_layout.h"

// libimagequant runs its k-means on OpenMP threads, one a core. On a busy machine those threads
// spin against each other: one palette from 1,200 frames took 4.6 s on 15 threads and 0.3 s on
// one, and sums gathered on threads in a varying order need not give the same palette from run to
// run. The encoder asks for one thread, through the OpenMP runtime that libimagequant brings in
// (weak: a libimagequant built without OpenMP brings none, and then there is nothing to ask).
extern "C" void omp_set_num_threads(int threads) __attribute__((weak));

namespace {

constexpr int SIX_BIT_COLOURS = 1 << 18;
// libimagequant may ignore the two low bits of each component, which the VGA's DAC drops.
constexpr int POSTERIZATION_BITS = 2;
// libimagequant's effort (1 slowest .. 10). One palette for the whole flic is made once and may
// take its time (half a second from the colours of 1,200 frames); a palette for each frame is
// made with the refinement of its k-means left out, 40 times quicker at a mean error a twentieth
// larger.
constexpr int WHOLE_FLIC_SPEED = 4;
constexpr int PER_FRAME_SPEED = 8;

unsigned expand(unsigned six) { return six << 2 | six >> 4; }
uint8_t to_six_bits(unsigned eight) { return static_cast<uint8_t>((eight * 63 + 127) / 255); }
uint32_t key_of(unsigned r, unsigned g, unsigned b) { return (r >> 2) << 12 | (g >> 2) << 6 | b >> 2; }

// Counts each pixel under its colour cut to 6 bits, the only colours the VGA can show.
void count_pixels(const PngPicture& picture, std::vector<uint64_t>& counts) {
  const uint8_t* rgb = picture.rgb.data();
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) counts[key_of(rgb[i], rgb[i + 1], rgb[i + 2])]++;
}

uint32_t distance(const uint8_t* palette, int entry, int r, int g, int b) {
  const int dr = r - static_cast<int>(expand(palette[entry * 3]));
  const int dg = g - static_cast<int>(expand(palette[entry * 3 + 1]));
  const int db = b - static_cast<int>(expand(palette[entry * 3 + 2]));
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// The entry nearest to a colour, looked up once for each colour cut to 6 bits.
int nearest_entry(Quantiser& q, int r, int g, int b) {
  const uint32_t key = key_of(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b));
  if (q.nearest[key] != 0) return q.nearest[key] - 1;
  const int cr = static_cast<int>(expand(static_cast<unsigned>(r) >> 2));
  const int cg = static_cast<int>(expand(static_cast<unsigned>(g) >> 2));
  const int cb = static_cast<int>(expand(static_cast<unsigned>(b) >> 2));
  int best = 0;
  uint32_t best_distance = UINT32_MAX;
  for (int e = 0; e < q.used; ++e) {
    const uint32_t d = distance(q.palette.data(), e, cr, cg, cb);
    if (d < best_distance) {
      best_distance = d;
      best = e;
    }
  }
  q.nearest[key] = static_cast<uint16_t>(best + 1);
  return best;
}

// Takes libimagequant's palette as 6-bit entries and forgets the nearest entries found so far.
void take_palette(Quantiser& q, liq_result* result, std::vector<uint8_t>& palette, int& used) {
  const liq_palette* chosen = liq_get_palette(result);
  palette.assign(PALETTE_BYTES, 0);
  used = static_cast<int>(std::min<unsigned>(chosen->count, PALETTE_ENTRIES));
  for (int e = 0; e < used; ++e) {
    palette[e * 3u] = to_six_bits(chosen->entries[e].r);
    palette[e * 3u + 1] = to_six_bits(chosen->entries[e].g);
    palette[e * 3u + 2] = to_six_bits(chosen->entries[e].b);
  }
  std::fill(q.nearest.begin(), q.nearest.end(), 0);
}

// libimagequant's palette for the colours counted: each 6-bit colour is handed over once, with
// how often it was seen, so the palette is made from a histogram of at most 2^18 entries however
// many pictures went into it.
ResultCode palette_of_counts(Quantiser& q, const std::vector<uint64_t>& counts, std::vector<uint8_t>& palette,
                             int& used) {
  std::vector<liq_histogram_entry> entries;
  for (uint32_t key = 0; key < counts.size(); ++key) {
    if (counts[key] == 0) continue;
    const liq_color colour{static_cast<unsigned char>(expand(key >> 12)), static_cast<unsigned char>(expand(key >> 6 & 63)),
                           static_cast<unsigned char>(expand(key & 63)), 0xFF};
    entries.push_back({colour, static_cast<unsigned>(std::min<uint64_t>(counts[key], UINT32_MAX))});
  }
  liq_histogram* histogram = liq_histogram_create(q.attributes);
  if (histogram == nullptr) return QUANTISE_FAILED;
  liq_result* result = nullptr;
  const bool made = liq_histogram_add_colors(histogram, q.attributes, entries.data(), static_cast<int>(entries.size()), 0) ==
                  LIQ_OK &&
              liq_histogram_quantize(histogram, q.attributes, &result) == LIQ_OK;
  if (made) take_palette(q, result, palette, used);
  if (result != nullptr) liq_result_destroy(result);
  liq_histogram_destroy(histogram);
  return made ? RESULT_SUCCESS : QUANTISE_FAILED;
}

// Moves the entries of `fresh` to the places of the nearest entries of `old`, closest pairs first.
std::vector<uint8_t> in_old_places(const std::vector<uint8_t>& old, int old_used, const std::vector<uint8_t>& fresh,
                                   int fresh_used) {
  std::vector<std::tuple<uint32_t, int, int>> pairs;
  pairs.reserve(static_cast<size_t>(old_used) * static_cast<size_t>(fresh_used));
  for (int f = 0; f < fresh_used; ++f) {
    const int r = static_cast<int>(expand(fresh[f * 3u]));
    const int g = static_cast<int>(expand(fresh[f * 3u + 1]));
    const int b = static_cast<int>(expand(fresh[f * 3u + 2]));
    for (int o = 0; o < old_used; ++o) pairs.emplace_back(distance(old.data(), o, r, g, b), f, o);
  }
  std::sort(pairs.begin(), pairs.end());
  std::array<int, PALETTE_ENTRIES> place{};
  place.fill(-1);
  std::array<bool, PALETTE_ENTRIES> taken{};
  for (const auto& [d, f, o] : pairs) {
    if (place[f] >= 0 || taken[o]) continue;
    place[f] = o;
    taken[o] = true;
  }
  int free_entry = 0;
  std::vector<uint8_t> placed(PALETTE_BYTES, 0);
  for (int f = 0; f < fresh_used; ++f) {
    if (place[f] < 0) {
      while (taken[free_entry]) ++free_entry;
      place[f] = free_entry;
      taken[free_entry] = true;
    }
    std::copy_n(fresh.begin() + f * 3, 3, placed.begin() + place[f] * 3);
  }
  return placed;
}

}  // namespace

ResultCode start_quantiser(Quantiser& q, int colours, bool dither) {
  free_quantiser(q);
  if (omp_set_num_threads != nullptr) omp_set_num_threads(1);
  q.attributes = liq_attr_create();
  if (q.attributes == nullptr) return QUANTISE_FAILED;
  q.colours = std::clamp(colours, 2, PALETTE_ENTRIES);
  q.dither = dither;
  if (liq_set_max_colors(q.attributes, q.colours) != LIQ_OK ||
      liq_set_min_posterization(q.attributes, POSTERIZATION_BITS) != LIQ_OK) {
    return QUANTISE_FAILED;
  }
  q.nearest.assign(SIX_BIT_COLOURS, 0);
  q.palette.assign(PALETTE_BYTES, 0);
  return RESULT_SUCCESS;
}

void free_quantiser(Quantiser& q) {
  if (q.attributes != nullptr) liq_attr_destroy(q.attributes);
  q.counts.clear();
  q.attributes = nullptr;
  q.used = 0;
}

int count_colours(const PngPicture& picture, int limit) {
  std::vector<bool> seen(SIX_BIT_COLOURS, false);
  int count = 0;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    const uint32_t key = key_of(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]);
    if (seen[key]) continue;
    seen[key] = true;
    if (++count > limit) break;
  }
  return count;
}

ResultCode add_to_palette(Quantiser& q, const PngPicture& picture) {
  if (q.counts.empty()) q.counts.assign(SIX_BIT_COLOURS, 0);
  count_pixels(picture, q.counts);
  return RESULT_SUCCESS;
}

ResultCode finish_palette(Quantiser& q) {
  if (q.counts.empty()) return RESULT_SUCCESS;
  if (liq_set_speed(q.attributes, WHOLE_FLIC_SPEED) != LIQ_OK) return QUANTISE_FAILED;
  const ResultCode made = palette_of_counts(q, q.counts, q.palette, q.used);
  q.counts.clear();
  q.counts.shrink_to_fit();
  return made;
}

bool has_palette(const Quantiser& q) { return q.used > 0; }

ResultCode palette_for_picture(Quantiser& q, const PngPicture& picture) {
  std::vector<uint64_t> counts(SIX_BIT_COLOURS, 0);
  count_pixels(picture, counts);
  if (liq_set_speed(q.attributes, PER_FRAME_SPEED) != LIQ_OK) return QUANTISE_FAILED;
  std::vector<uint8_t> fresh;
  int fresh_used = 0;
  const ResultCode made = palette_of_counts(q, counts, fresh, fresh_used);
  if (made < 0) return made;
  q.palette = q.used > 0 ? in_old_places(q.palette, q.used, fresh, fresh_used) : fresh;
  q.used = q.used > 0 ? std::max(q.used, fresh_used) : fresh_used;
  return RESULT_SUCCESS;
}

void remap_picture(Quantiser& q, const PngPicture& picture, FlicFrame& frame) {
  const int width = picture.width;
  const int height = picture.height;
  frame.width = static_cast<int16_t>(width);
  frame.height = static_cast<int16_t>(height);
  frame.palette = q.palette;
  frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const uint8_t* rgb = picture.rgb.data();
  if (!q.dither) {
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      frame.pixels[i] = static_cast<uint8_t>(nearest_entry(q, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]));
    }
    return;
  }
  // Floyd-Steinberg, one row of errors ahead, the rows walked to and fro so no direction shows.
  std::vector<int> here(static_cast<size_t>(width + 2) * 3, 0);
  std::vector<int> below(here.size(), 0);
  for (int y = 0; y < height; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    for (int n = 0; n < width; ++n) {
      const int x = forward ? n : width - 1 - n;
      const size_t pixel = static_cast<size_t>(y) * width + x;
      int wanted[3];
      for (int k = 0; k < 3; ++k) {
        wanted[k] = std::clamp(rgb[pixel * 3 + k] + here[(x + 1) * 3 + k] / 16, 0, 255);
      }
      const int entry = nearest_entry(q, wanted[0], wanted[1], wanted[2]);
      frame.pixels[pixel] = static_cast<uint8_t>(entry);
      for (int k = 0; k < 3; ++k) {
        const int error = wanted[k] - static_cast<int>(expand(q.palette[entry * 3u + k]));
        here[(x + 1 + step) * 3 + k] += error * 7;
        below[(x + 1 - step) * 3 + k] += error * 3;
        below[(x + 1) * 3 + k] += error * 5;
        below[(x + 1 + step) * 3 + k] += error;
      }
    }
    std::swap(here, below);
    std::fill(below.begin(), below.end(), 0);
  }
}
