#pragma once
// Waiting out a frame's interval on the frame clock while watching the keyboard.
#include <cstdint>

#include "base/result_code.h"
#include "devices/frame_clock.h"
#include "devices/playback_devices.h"

// A reading this far below the one a deadline was set from cannot be the clock's ordinary
// stumble at a tick boundary (at most one tick) or a tick that slipped between the BIOS read
// and the latch (one more): the BIOS count has restarted at midnight.
constexpr uint32_t MIDNIGHT_FALL_UNITS = 2 * 256;

// The clock reading `interval_ms` from now. Remembers the reading it started from.
uint32_t frame_deadline(uint32_t interval_ms, FrameClock& clock);
// True once `now` has reached the deadline, or the clock fell back past midnight since the
// deadline was set (which would otherwise keep the deadline out of reach until the next day).
bool deadline_passed(const FrameClock& clock, uint32_t deadline, uint32_t now);
// Polls keyboard and clock: 0 when the deadline has passed, RESULT_KEY_PRESSED when a key came
// (the key is taken out of the buffer). A waiting key wins even over a deadline long past.
ResultCode wait_for_deadline(uint32_t deadline, PlaybackDevices& devices);
