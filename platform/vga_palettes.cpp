#include "platform/vga_palettes.h"

#include <cstring>

const uint8_t DEFAULT_ATTRIBUTE_PALETTE[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

namespace {

// An EGA colour number rgbRGB: primaries give 2/3 of full scale, secondaries 1/3.
void ega_colour(int number, uint8_t out[3]) {
  static const int primary[3] = {2, 1, 0};    // R, G, B bits
  static const int secondary[3] = {5, 4, 3};  // r, g, b bits
  for (int c = 0; c < 3; ++c) {
    int value = ((number >> primary[c]) & 1) * 42 + ((number >> secondary[c]) & 1) * 21;
    out[c] = static_cast<uint8_t>(value);
  }
}

// One ramp of 24 hues around the colour wheel, from blue through magenta, red, yellow, green,
// cyan and back, between a low and a high component value.
void hue_ramp(uint8_t* out, const uint8_t steps[5]) {
  const uint8_t lo = steps[0];
  const uint8_t hi = steps[4];
  for (int i = 0; i < 24; ++i) {
    int sector = i / 4;
    int k = i % 4;
    uint8_t up = steps[k];       // rising edge: lo .. (one before hi)
    uint8_t down = steps[4 - k];  // falling edge: hi .. (one after lo)
    uint8_t r, g, b;
    switch (sector) {
      case 0: r = up; g = lo; b = hi; break;    // blue to magenta
      case 1: r = hi; g = lo; b = down; break;  // magenta to red
      case 2: r = hi; g = up; b = lo; break;    // red to yellow
      case 3: r = down; g = hi; b = lo; break;  // yellow to green
      case 4: r = lo; g = hi; b = up; break;    // green to cyan
      default: r = lo; g = down; b = hi; break; // cyan to blue
    }
    out[i * 3] = r;
    out[i * 3 + 1] = g;
    out[i * 3 + 2] = b;
  }
}

}  // namespace

void load_text_mode_palette(uint8_t dac[768]) {
  std::memset(dac, 0, 768);
  for (int i = 0; i < 64; ++i) ega_colour(i, dac + i * 3);
}

void load_mode_13h_palette(uint8_t dac[768]) {
  static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static const uint8_t ramps[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  std::memset(dac, 0, 768);
  for (int i = 0; i < 16; ++i) ega_colour(DEFAULT_ATTRIBUTE_PALETTE[i], dac + i * 3);
  for (int i = 0; i < 16; ++i) {
    dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = greys[i];
  }
  for (int r = 0; r < 9; ++r) hue_ramp(dac + (32 + r * 24) * 3, ramps[r]);
}
