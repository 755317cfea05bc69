/*
 * Draws runs and single pixels into a surface. The spans go through clip_span first, which
 * rewrites x and count in place, and the pixel address is then formed from the clipped values.
 */
#include "devices/spans.h"

#include <cstring>

void copy_span(const DisplaySurface& surface, int16_t x, int16_t y, const uint8_t* source,
               int16_t count) {
  // The distance clip_span moves x is the number of source bytes to skip: x = -3 with count 10
  // becomes x = 0 with count 7, read from source + 3.
  const int16_t unclipped_x = x;
  if (clip_span(surface, x, y, count) == 0) return;
  if (count == 0) return;
  std::memcpy(surface_pixel_address(surface, x, y), source + (x - unclipped_x),
              static_cast<size_t>(count));
}

void fill_span(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value, int16_t count) {
  if (clip_span(surface, x, y, count) == 0) return;
  if (count == 0) return;
  std::memset(surface_pixel_address(surface, x, y), value & 0xFF, static_cast<size_t>(count));
}

static void store_pair_word(uint8_t* target, uint16_t word) {
  target[0] = static_cast<uint8_t>(word & 0xFF);
  target[1] = static_cast<uint8_t>(word >> 8);
}

void fill_span_pairs(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t pair,
                     int16_t pairs) {
  const int16_t x0 = x;
  int16_t count = static_cast<int16_t>(2 * pairs);
  if (clip_span(surface, x, y, count) == 0) return;
  // An odd number of pixels cut off at the left puts the high byte first.
  const bool swapped = ((x - x0) & 1) != 0;
  // With pair 2211h, x = -1 and pairs = 2, three pixels remain: word becomes 1122h and the bytes
  // stored are 22h, 11h, 22h.
  const uint16_t word =
      swapped ? static_cast<uint16_t>((pair >> 8) | ((pair & 0xFF) << 8)) : pair;
  uint8_t* target = surface_pixel_address(surface, x, y);
  int16_t left = count;
  for (; left >= 2; left = static_cast<int16_t>(left - 2), target += 2) {
    store_pair_word(target, word);
  }
  if (left == 1) *target = static_cast<uint8_t>(word & 0xFF);
}

void put_pixel(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
  *surface_pixel_address(surface, x, y) = static_cast<uint8_t>(value & 0xFF);
}
