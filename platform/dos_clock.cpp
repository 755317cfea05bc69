// The C library's clock of elapsed time, computed from the DOS date and time of day. DOS keeps
// its time from the BIOS tick count in hundredths, so the clock steps about every 55 ms.
#include "platform/devices_install.h"
#include "platform/dos.h"
#include "platform/machine.h"

int32_t dos_time_of_day_ms(const Machine& machine) {
  const BiosTime& time = machine.bios_time;
  uint64_t hundredths = uint64_t{time.tick_count} * 65536 * 100 / PIT_INPUT_HZ;
  uint64_t ms = uint64_t{time.days} * 86400000 + hundredths * 10;
  return static_cast<int32_t>(ms);
}

namespace {

// The clock is 32 bits of milliseconds and wraps after 24.8 days, as the C library's did; the
// difference wraps with it instead of overflowing.
int32_t elapsed_since(int32_t now_ms, int32_t start_ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(now_ms) - static_cast<uint32_t>(start_ms));
}

}  // namespace

int32_t dos_elapsed_ms() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosState& dos = machine.dos;
  int32_t value = elapsed_since(dos_time_of_day_ms(machine), dos.clock_start_ms);
  if (value == dos.clock_last_ms) {
    // Unchanged since the last reading: nothing can change before the next timer tick.
    machine_wait_until(machine, machine.pit.next_interrupt);
    value = elapsed_since(dos_time_of_day_ms(machine), dos.clock_start_ms);
  }
  dos.clock_last_ms = value;
  return value;
}

void delay_ms(int32_t milliseconds) {
  int32_t end = static_cast<int32_t>(static_cast<uint32_t>(dos_elapsed_ms()) +
                                     static_cast<uint32_t>(milliseconds));
  while (dos_elapsed_ms() < end) {
  }
}
