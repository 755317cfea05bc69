#pragma once
// The whole VGA palette (the DAC's 256 entries) and the four palette effects of the show. Each
// effect changes a buffer in memory and writes all of it to the DAC after every step; the wait
// for vertical retrace inside each transfer is the only pacing, one step per refresh.
#include <cstdint>

struct PaletteBuffer {
  uint8_t values[768];  // red, green, blue of entries 0..255, each 0..63
};

constexpr double FADE_STEP = 0.01;
constexpr int FADE_STEPS = 100;
constexpr int FLASH_STEPS = 63;

void read_dac_palette(PaletteBuffer& buffer);
void write_dac_palette(const PaletteBuffer& buffer);
void flash_palette_to_white(PaletteBuffer& work);
void fade_palette_from_white(const PaletteBuffer& saved, PaletteBuffer& work);
void fade_palette_out(PaletteBuffer& work);
void fade_palette_in(const PaletteBuffer& target, PaletteBuffer& work);
