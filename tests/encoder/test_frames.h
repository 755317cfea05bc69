/*
 * Builds FlicFrame pictures in memory and changes them in place. solid_frame supplies the base, a
 * full 768-byte palette and one pixel per position, which pixel and set_entry need because they
 * index without a bounds check. Random content comes only from the generator passed in, so the
 * same seed and order of calls repeat a picture.
 */
#pragma once
// Small pictures built in code for the encoder tests.
#include <cstdint>
#include <random>
#include <vector>

#include "tools/encoder/flic_frame.h"

inline FlicFrame solid_frame(int width, int height, uint8_t index) {
  FlicFrame f;
  f.width = static_cast<int16_t>(width);
  f.height = static_cast<int16_t>(height);
  f.palette.assign(768, 0);
  for (int i = 0; i < 768; ++i) f.palette[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 64);
  f.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), index);
  return f;
}

inline uint8_t& pixel(FlicFrame& f, int x, int y) {
  return f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
}

inline void set_entry(FlicFrame& f, int entry, uint8_t r, uint8_t g, uint8_t b) {
  f.palette[static_cast<size_t>(entry) * 3] = r;
  f.palette[static_cast<size_t>(entry) * 3 + 1] = g;
  f.palette[static_cast<size_t>(entry) * 3 + 2] = b;
}

// Positions can repeat, so at most count pixels change; colours is a modulus and must not be 0.
inline void scatter(FlicFrame& f, std::mt19937& rng, int count, int colours) {
  for (int i = 0; i < count; ++i) {
    int x = static_cast<int>(rng() % static_cast<unsigned>(f.width));
    int y = static_cast<int>(rng() % static_cast<unsigned>(f.height));
    pixel(f, x, y) = static_cast<uint8_t>(rng() % static_cast<unsigned>(colours));
  }
}

inline void noise(FlicFrame& f, std::mt19937& rng) {
  for (uint8_t& v : f.pixels) v = static_cast<uint8_t>(rng());
}

// A horizontal bar of one colour, the kind of change runs code well.
inline void bar(FlicFrame& f, int x, int y, int w, int h, uint8_t index) {
  // Clips at the right and bottom edges only, so x and y must not be negative.
  for (int r = y; r < y + h && r < f.height; ++r)
    for (int c = x; c < x + w && c < f.width; ++c) pixel(f, c, r) = index;
}
