#pragma once
// The BIOS tick count a PC would show at this moment: it starts from the time of day, as the
// BIOS reads it from the real-time clock at power on.
#include <cstdint>

// Ticks (1193180 / 65536 a second) at `seconds` and `nanoseconds` past midnight.
uint32_t bios_ticks_at(int64_t seconds, int64_t nanoseconds);
// Ticks at the host's local time of day now.
uint32_t bios_ticks_now();
