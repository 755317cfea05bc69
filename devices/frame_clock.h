#pragma once
// A clock 256 times finer than the BIOS tick: the tick count since midnight extended by how far
// timer channel 0 has counted through the current tick.
#include <cstdint>

#include "base/pc.h"
#include "base/result_code.h"

// The stored rate counts a second as exactly 18 ticks of 256 units; the real tick rate is about
// 1.1 % higher, so waits come out slightly short. That is the rate the player paces by.
constexpr uint32_t FRAME_CLOCK_RATE = 18 * 256;

struct FrameClock {
  uint32_t units_per_second;
  // The reading from which the last deadline was set; lets a wait notice that the BIOS count
  // restarted at midnight underneath it.
  uint32_t deadline_reading;
};

// Puts channel 0 into mode 2 (divisor 65536), in which the latched count falls evenly across a
// tick. Always 0.
ResultCode open_frame_clock(FrameClock& clock);
// Gives channel 0 back to mode 3, the BIOS's setting; the record is left as it is.
void close_frame_clock(FrameClock& clock);
// (tick count mod 2^24) x 256 + the fraction of the current tick, 0..255.
uint32_t read_frame_clock(const FrameClock& clock);
