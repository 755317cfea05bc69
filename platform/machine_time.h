#pragma once
// Machine time: an integer count of timer input clocks since the machine was switched on.
#include <cstdint>

#include "base/pc.h"

using MachineTime = uint64_t;

// VGA timing of modes 03h and 13h: 25.175 MHz dot clock, 800 dots a line, 449 lines a frame
// (70.086 Hz). Retrace n starts at n * RETRACE_PERIOD_NUM / RETRACE_PERIOD_DEN clocks.
constexpr uint64_t RETRACE_PERIOD_NUM = uint64_t{PIT_INPUT_HZ} * 800 * 449;
constexpr uint64_t RETRACE_PERIOD_DEN = 25175000;
// The product n * RETRACE_PERIOD_NUM leaves 64 bits after 43 million retraces (7.1 days), so
// whole groups of RETRACE_PERIOD_DEN retraces, which last exactly RETRACE_PERIOD_NUM clocks, are
// counted apart from the remainder: the remainder's product stays below 2^64.
static_assert((RETRACE_PERIOD_DEN - 1) <= UINT64_MAX / RETRACE_PERIOD_NUM);
// The vertical retrace signal lasts two scan lines (about 64 us).
constexpr MachineTime RETRACE_PULSE_CLOCKS = 76;

// What the program's own work costs: an ISA bus port access takes about 1 us, a BIOS or DOS
// service call a few.
constexpr MachineTime PORT_ACCESS_CLOCKS = 1;
constexpr MachineTime SERVICE_CALL_CLOCKS = 6;

constexpr MachineTime clocks_from_ms(uint64_t ms) { return ms * PIT_INPUT_HZ / 1000; }
constexpr uint64_t ms_from_clocks(MachineTime t) { return t * 1000 / PIT_INPUT_HZ; }
constexpr double ms_from_clocks_exact(MachineTime t) { return double(t) * 1000.0 / PIT_INPUT_HZ; }
constexpr MachineTime retrace_start(uint64_t n) {
  return n / RETRACE_PERIOD_DEN * RETRACE_PERIOD_NUM +
         n % RETRACE_PERIOD_DEN * RETRACE_PERIOD_NUM / RETRACE_PERIOD_DEN;
}
