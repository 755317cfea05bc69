#pragma once
// Drawing on the intro's 320x200 picture and setting its palette.
#include <cstddef>
#include <cstdint>

#include "tools/encoder/flic_frame.h"

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

void set_colour(FlicFrame& f, int index, Rgb c);  // components clamped to 0..63
Rgb colour_at(const FlicFrame& f, int index);
Rgb mix(Rgb a, Rgb b, int t, int n);               // a at t = 0, b at t = n
Rgb scaled(Rgb c, int t, int n);                   // c * t / n
// A colour `pos` of `range` along evenly spaced stops.
Rgb along(const Rgb* stops, int count, int pos, int range);

inline uint8_t& at(FlicFrame& f, int x, int y) {
  return f.pixels[static_cast<size_t>(y) * 320u + static_cast<size_t>(x)];
}
inline bool on_screen(int x, int y) { return x >= 0 && y >= 0 && x < 320 && y < 200; }
void fill_rect(FlicFrame& f, int x, int y, int w, int h, uint8_t index);

// A small deterministic random source.
struct IntroRandom {
  uint32_t state = 0x12345678u;
};
uint32_t next_random(IntroRandom& r);
int random_below(IntroRandom& r, int n);
