/*
 * Moves the palette between memory and the DAC and runs the flash and the fades on it. Each effect
 * works on the caller's buffer, which has to match what the DAC shows when the effect starts, or
 * the first step jumps. The effects leave their end state in that buffer, so the next one can
 * carry on from it.
 */
#include "base/pc.h"
#include "presentation/palette.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/ports.h"
#include "presentation/sequence.h"

namespace {


// Only asks that a retrace be in progress: inside one, the wait ends at once.
void wait_for_retrace() {
  while ((port_in(VGA_INPUT_STATUS) & VGA_STATUS_RETRACE) == 0) {
  }
}

// The factor lives in single precision; each step is formed in double and rounded back.
float step_factor(float factor, double step) {
  return static_cast<float>(static_cast<double>(factor) + step);
}

// value × factor, formed exactly and truncated toward zero; the low byte is kept.
uint8_t scaled(uint8_t value, float factor) {
  double product = static_cast<double>(value) * static_cast<double>(factor);
  return static_cast<uint8_t>(static_cast<int>(product) & 0xFF);
}

}  // namespace

void read_dac_palette(PaletteBuffer& buffer) {
  wait_for_retrace();
  // The index is set once; the DAC then steps through red, green and blue of each entry by itself,
  // so all 768 values follow in order.
  port_out(VGA_DAC_READ_INDEX, 0);
  for (uint8_t& value : buffer.values) value = port_in(VGA_DAC_DATA);
}

void write_dac_palette(const PaletteBuffer& buffer) {
  wait_for_retrace();
  port_out(VGA_DAC_WRITE_INDEX, 0);
  port_out_dac_data(buffer.values, sizeof buffer.values);
}

void flash_palette_to_white(PaletteBuffer& work) {
  for (int step = 0; step < FLASH_STEPS; ++step) {
    for (uint8_t& value : work.values) {
      // DAC values have six bits, so 63 is full brightness; 63 steps bring even a 0 there.
      if (value < 63) value++;
    }
    write_dac_palette(work);
  }
}

void fade_palette_from_white(const PaletteBuffer& saved, PaletteBuffer& work) {
  for (int step = 0; step < FLASH_STEPS; ++step) {
    for (int j = 0; j < 768; ++j) {
      // Values fall one per step and stop at their own target: from 63 down to 20 takes 43 steps,
      // and the other 20 leave it alone.
      if (work.values[j] > saved.values[j]) work.values[j]--;
    }
    write_dac_palette(work);
  }
}

void fade_palette_out(PaletteBuffer& work) {
  float factor = 1.0f;
  auto* start = static_cast<PaletteBuffer*>(dos_far_alloc(sizeof(PaletteBuffer)));
  if (start == nullptr) fail_out_of_memory();
  // Every step scales this copy of the starting values; scaling the already truncated work values
  // again would pile up the rounding loss and darken too fast.
  std::memcpy(start->values, work.values, sizeof work.values);
  for (int step = 0; step < FADE_STEPS; ++step) {
    factor = step_factor(factor, -FADE_STEP);
    for (int j = 0; j < 768; ++j) {
      if (work.values[j] != 0) work.values[j] = scaled(start->values[j], factor);
    }
    write_dac_palette(work);
  }
  dos_far_free(start);
}

void fade_palette_in(const PaletteBuffer& target, PaletteBuffer& work) {
  float factor = 0.0f;
  for (int step = 0; step < FADE_STEPS; ++step) {
    factor = step_factor(factor, FADE_STEP);
    for (int j = 0; j < 768; ++j) {
      // Expects work to start out black. A target of 63 gives 0.63, stored as 0, in the first step
      // and 1.26, stored as 1, in the second.
      if (work.values[j] < target.values[j]) work.values[j] = scaled(target.values[j], factor);
    }
    write_dac_palette(work);
  }
}
