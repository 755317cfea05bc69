#pragma once
// The BIOS time of day: the tick count that its own timer interrupt handler keeps, 18.2 ticks a
// second from midnight. A program that installs a handler of its own stops the count, as on a PC.
//
// INT 08h      (IRQ 0) the count goes up by one; at 1800B0h it is 0 again and the midnight
//              flag set; end of interrupt to the 8259
// INT 1Ah 00h  CX:DX the count, AL the midnight flag, which the reading clears (bios.h)
#include <cstdint>

struct Machine;

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

struct BiosTime {
  uint32_t start_ticks;  // the count at power on, from the machine's clock chip
  uint32_t tick_count;   // ticks since midnight
  uint8_t midnight;      // set when the count passed midnight, cleared by INT 1Ah 00h
  uint32_t days;         // midnights passed since power on, for the DOS date
};

void bios_time_install(Machine& machine, uint32_t start_ticks);
// Power on: the count from the clock chip, and the BIOS's handler in vector 08h.
void bios_time_reset(Machine& machine);
// INT 08h as the BIOS installs it: counts the tick, rolls over at midnight, acknowledges.
void bios_timer_interrupt();
