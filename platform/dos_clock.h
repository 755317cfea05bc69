#pragma once
// The C library's clock of elapsed time (dos.h), computed from the DOS date and time of day.
// DOS keeps its time from the BIOS tick count in hundredths, so the clock steps about every
// 55 ms; a reading that would repeat the last one waits for the next step.
#include <cstdint>

struct Machine;

struct DosClock {
  int32_t start_ms;  // the time of day when the program started
  int32_t last_ms;   // the last reading, -1 when none
};

void dos_clock_reset(Machine& machine);
// The program starts: elapsed time counts from now.
void dos_clock_start(Machine& machine);
