/*
 * Averages a held DAC level over output slots of equal length, carrying the unfinished slot's area
 * from call to call. Unless the stream restarts, a call first plays the previous level up to the
 * new time and only then stores the new one.
 */
#include "frontends/sound_resampler.h"

#include <algorithm>

namespace {

constexpr uint64_t SLOT = PIT_INPUT_HZ;  // one output sample, in position units
constexpr uint8_t SILENCE = 128;

// A slot held at 128 gives 128 * 256 - 32768 = 0; one held at 255 gives 32512.
int16_t sample_from_area(uint64_t area) {
  int64_t value = static_cast<int64_t>(area * 256 / SLOT) - 32768;
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

void restart(SoundResampler& r, MachineTime time) {
  r.started = true;
  r.position = time * SOUND_OUTPUT_RATE;
  r.slot = r.position / SLOT;
  // The part of the first sample before the stream began was silence.
  r.area = SILENCE * (r.position - r.slot * SLOT);
}

}  // namespace

size_t resample_sound(SoundResampler& r, MachineTime time, uint8_t level, int16_t* out) {
  size_t count = 0;
  if (!r.started || time < r.last_time || time - r.last_time > SOUND_GAP_CLOCKS) {
    restart(r, time);
  } else {
    uint64_t end = time * SOUND_OUTPUT_RATE;
    while (r.position < end && count < SOUND_MAX_BATCH) {
      uint64_t slot_end = (r.slot + 1) * SLOT;
      // Stopping at the slot's end keeps one sample's area out of the next.
      uint64_t until = std::min(end, slot_end);
      r.area += uint64_t{r.level} * (until - r.position);
      r.position = until;
      if (until == slot_end) {
        out[count++] = sample_from_area(r.area);
        r.area = 0;
        r.slot++;
      }
    }
  }
  r.level = level;
  r.last_time = time;
  return count;
}
