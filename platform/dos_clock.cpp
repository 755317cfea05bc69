// The elapsed-time clock from the DOS date and time of day.
#include "platform/dos_clock.h"

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// The DOS date and time as milliseconds from the midnight before power on.
int32_t time_of_day_ms(const Machine& machine) {
  const BiosTime& time = machine.bios_time;
  uint64_t hundredths = uint64_t{time.tick_count} * 65536 * 100 / PIT_INPUT_HZ;
  uint64_t ms = uint64_t{time.days} * 86400000 + hundredths * 10;
  return static_cast<int32_t>(ms);
}

// The clock is 32 bits of milliseconds and wraps after 24.8 days, as the C library's did; the
// difference wraps with it instead of overflowing.
int32_t elapsed_since(int32_t now_ms, int32_t start_ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(now_ms) - static_cast<uint32_t>(start_ms));
}

}  // namespace

void dos_clock_reset(Machine& machine) { machine.dos_clock = DosClock{0, 0}; }

void dos_clock_start(Machine& machine) {
  machine.dos_clock.start_ms = time_of_day_ms(machine);
  machine.dos_clock.last_ms = -1;
}

int32_t dos_elapsed_ms() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosClock& clock = machine.dos_clock;
  int32_t value = elapsed_since(time_of_day_ms(machine), clock.start_ms);
  if (value == clock.last_ms) {
    // Unchanged since the last reading: nothing can change before the next timer tick.
    machine_wait_until(machine, machine.pit.next_interrupt);
    value = elapsed_since(time_of_day_ms(machine), clock.start_ms);
  }
  clock.last_ms = value;
  return value;
}

void delay_ms(int32_t milliseconds) {
  int32_t end = static_cast<int32_t>(static_cast<uint32_t>(dos_elapsed_ms()) +
                                     static_cast<uint32_t>(milliseconds));
  while (dos_elapsed_ms() < end) {
  }
}
