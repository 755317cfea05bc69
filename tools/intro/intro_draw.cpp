/*
 * Colour arithmetic works on plain ints that may leave 0..63, and set_colour clamps them only on
 * entry to the palette, so callers can add a highlight before they fade it.
 */
#include "tools/intro/intro_draw.h"

namespace {

int clamp63(int v) { return v < 0 ? 0 : v > 63 ? 63 : v; }

}  // namespace

void set_colour(FlicFrame& f, int index, Rgb c) {
  size_t at3 = static_cast<size_t>(index) * 3;
  f.palette[at3] = static_cast<uint8_t>(clamp63(c.r));
  f.palette[at3 + 1] = static_cast<uint8_t>(clamp63(c.g));
  f.palette[at3 + 2] = static_cast<uint8_t>(clamp63(c.b));
}

Rgb colour_at(const FlicFrame& f, int index) {
  size_t at3 = static_cast<size_t>(index) * 3;
  return {f.palette[at3], f.palette[at3 + 1], f.palette[at3 + 2]};
}

Rgb mix(Rgb a, Rgb b, int t, int n) {
  if (n <= 0) return b;
  return {a.r + (b.r - a.r) * t / n, a.g + (b.g - a.g) * t / n, a.b + (b.b - a.b) * t / n};
}

Rgb scaled(Rgb c, int t, int n) { return {c.r * t / n, c.g * t / n, c.b * t / n}; }

// pos runs from 0 to range - 1. Six stops, range 64 and pos 31 give span 155, segment 2 and within
// 29: the colour 29/63 of the way from stop 2 to stop 3.
Rgb along(const Rgb* stops, int count, int pos, int range) {
  if (count == 1 || range <= 1) return stops[0];
  int span = (count - 1) * pos;
  int segment = span / (range - 1);
  if (segment >= count - 1) return stops[count - 1];
  int within = span % (range - 1);
  return mix(stops[segment], stops[segment + 1], within, range - 1);
}

void fill_rect(FlicFrame& f, int x, int y, int w, int h, uint8_t index) {
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c)
      if (on_screen(c, r)) at(f, c, r) = index;
}

uint32_t next_random(IntroRandom& r) {
  r.state = r.state * 1664525u + 1013904223u;
  // The low bits of such a generator repeat after short periods, so the bottom 8 are dropped.
  return r.state >> 8;
}

// n must be positive: zero would divide by zero.
int random_below(IntroRandom& r, int n) { return static_cast<int>(next_random(r) % static_cast<uint32_t>(n)); }
