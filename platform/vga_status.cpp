// Input status 1 and the retrace schedule.
#include "platform/vga_status.h"

#include "base/pc.h"
#include "platform/machine.h"

namespace {


uint8_t status_now(const Machine& machine) {
  return vga_in_retrace(machine) ? (VGA_STATUS_RETRACE | VGA_STATUS_DISPLAY_DISABLED) : 0;
}

uint8_t read_input_status(Machine& machine, uint16_t) {
  uint8_t value = status_now(machine);
  VgaRetrace& retrace = machine.retrace;
  // The same value twice running means the program is polling for a change, so time moves on to
  // it: the end of the pulse during a retrace, otherwise the start of the next one.
  if (value == retrace.last_status_read) {
    MachineTime change;
    if (value & VGA_STATUS_RETRACE) {
      change = retrace.last_start + RETRACE_PULSE_CLOCKS;
    } else {
      change = retrace.next_start;
    }
    machine_wait_until(machine, change);
    // The clock has moved, so the earlier value is stale.
    value = status_now(machine);
  }
  retrace.last_status_read = value;
  return value;
}

// The refresh that just ended is complete: the monitor shows it, and the front-end takes the
// input that came meanwhile.
void begin_retrace(Machine& machine, void*) {
  VgaRetrace& retrace = machine.retrace;
  retrace.next++;
  // Must come before next_start is overwritten. After the first call, last_start is the start of
  // retrace 0 and next_start that of retrace 1.
  retrace.last_start = retrace.next_start;
  retrace.next_start = retrace_start(retrace.next);
  retrace.begun++;
  if (machine.frontend.on_retrace != nullptr) {
    machine.frontend.on_retrace(machine, machine.frontend.state);
  }
  if (machine.frontend.poll_input != nullptr) {
    machine.frontend.poll_input(machine, machine.frontend.state);
  }
}

}  // namespace

void vga_status_install(Machine& machine) {
  install_port_handler(machine, {VGA_INPUT_STATUS, VGA_INPUT_STATUS, read_input_status, nullptr});
  add_timed_source(machine, &machine.retrace.next_start, begin_retrace, nullptr);
}

void vga_status_reset(Machine& machine) {
  machine.retrace = VgaRetrace{0, retrace_start(0), 0, 0, 0};
  // next_start was changed outside begin_retrace, so the scheduler has to be told.
  schedule_changed(machine);
}

bool vga_in_retrace(const Machine& machine) {
  const VgaRetrace& retrace = machine.retrace;
  // Until retrace 0 begins, last_start is only the zero from the reset and marks no pulse.
  if (retrace.next == 0) return false;
  // The end is exclusive, so a poll that waited until exactly that time reads the retrace as over.
  return machine.clock.now < retrace.last_start + RETRACE_PULSE_CLOCKS;
}
