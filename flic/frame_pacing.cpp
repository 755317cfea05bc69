/*
 * Paces frames: frame_deadline stores its starting reading in the clock, and deadline_passed
 * compares later readings with it while wait_for_deadline polls.
 */
#include "flic/frame_pacing.h"

uint32_t frame_deadline(uint32_t interval_ms, FrameClock& clock) {
  const uint32_t units = interval_ms * clock.units_per_second / 1000;
  clock.deadline_reading = read_frame_clock(clock);
  return clock.deadline_reading + units;
}

bool deadline_passed(const FrameClock& clock, uint32_t deadline, uint32_t now) {
  if (now >= deadline) return true;
  // Set at 1000, a reading of 400 has fallen 600, more than 512, and counts as passed; 600 does
  // not.
  return now < clock.deadline_reading && clock.deadline_reading - now > MIDNIGHT_FALL_UNITS;
}

ResultCode wait_for_deadline(uint32_t deadline, PlaybackDevices& devices) {
  for (;;) {
    if (key_ready(devices.keys) != 0) {
      read_key(devices.keys);
      return RESULT_KEY_PRESSED;
    }
    if (deadline_passed(devices.clock, deadline, read_frame_clock(devices.clock))) {
      return RESULT_SUCCESS;
    }
  }
}
