#pragma once
// The Sound Blaster's DAC output as a steady stream for a sound device. The DAC holds each value
// until the next one; every output sample is the average of that held level over its own
// stretch of machine time, so any input rate comes out right at the device's rate.
#include <cstddef>
#include <cstdint>

#include "platform/machine_time.h"

constexpr uint32_t SOUND_OUTPUT_RATE = 48000;
// After this long without a new value the card is taken to have stopped: the held level is not
// played on, and the next value starts a new stream.
constexpr MachineTime SOUND_GAP_CLOCKS = PIT_INPUT_HZ / 20;
// The most output samples one call can give: a whole gap's worth.
constexpr size_t SOUND_MAX_BATCH = SOUND_GAP_CLOCKS * SOUND_OUTPUT_RATE / PIT_INPUT_HZ + 2;

struct SoundResampler {
  bool started;
  uint8_t level;       // what the DAC holds now (128 is silence)
  uint64_t position;   // machine time reached, in units of 1 / (PIT_INPUT_HZ * rate) second
  uint64_t slot;       // output sample being built: it covers [slot, slot + 1) * PIT_INPUT_HZ
  uint64_t area;       // level times length summed over the part of the slot behind `position`
  MachineTime last_time;
};

// The DAC took `level` at `time` (non-decreasing). Writes the output samples finished by now,
// signed 16-bit, into `out` (room for SOUND_MAX_BATCH) and gives their number.
size_t resample_sound(SoundResampler& r, MachineTime time, uint8_t level, int16_t* out);
