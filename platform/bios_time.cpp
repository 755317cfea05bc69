// The BIOS tick count, its timer interrupt handler and INT 1Ah.
#include "platform/bios_time.h"

#include <bit>
#include <cstring>

#include "base/pc.h"
#include "platform/bios.h"
#include "platform/machine.h"

void bios_time_install(Machine& machine, uint32_t start_ticks) {
  machine.bios_time.start_ticks = start_ticks;
}

void bios_time_reset(Machine& machine) {
  BiosTime& time = machine.bios_time;
  time.tick_count = time.start_ticks % TICKS_PER_DAY;
  time.midnight = 0;
  time.days = 0;
  machine.cpu.vectors[TIMER_VECTOR] = bios_timer_interrupt;
}

void bios_timer_interrupt() {
  Machine& machine = current_machine();
  BiosTime& time = machine.bios_time;
  if (++time.tick_count >= TICKS_PER_DAY) {
    time.tick_count = 0;
    time.midnight = 1;
    time.days++;
  }
  pic_end_of_interrupt(machine);
}

BiosTickReading bios_read_tick_count() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  BiosTime& time = machine.bios_time;
  // Put together in one register and copied into the record: built field by field, GCC stores
  // the fields to the stack and loads them back as one, a load that store forwarding cannot
  // serve, and every poll of the frame clock waited for it.
  static_assert(std::endian::native == std::endian::little && sizeof(BiosTickReading) <= 8);
  const uint64_t packed = (time.tick_count >> 16) | (uint64_t{time.tick_count & 0xFFFF} << 16) |
                          (uint64_t{time.midnight} << 32);
  time.midnight = 0;
  BiosTickReading reading;
  std::memcpy(&reading, &packed, sizeof reading);
  return reading;
}
