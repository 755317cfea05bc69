// Machine time and the timed events: retrace starts, timer interrupts and scripted keys. Waits
// sleep on a real clock and jump on a virtual one.
#include <algorithm>
#include <cstdint>

#include "platform/devices_install.h"
#include "platform/machine.h"
#include "platform/real_time.h"

namespace {

constexpr MachineTime NEVER = UINT64_MAX;

int64_t real_ns_of(const Machine& machine, MachineTime t) {
  uint64_t ns = t / PIT_INPUT_HZ * 1000000000 + t % PIT_INPUT_HZ * 1000000000 / PIT_INPUT_HZ;
  return machine.clock.real_start_ns + static_cast<int64_t>(ns);
}

MachineTime next_scripted_key_time(const Machine& machine) {
  const KeyScript& script = machine.script;
  if (script.next >= script.count || script.keys[script.next].at_prompt) return NEVER;
  return script.keys[script.next].time;
}

MachineTime next_event_time(const Machine& machine) {
  MachineTime t = machine.next_retrace_start;
  t = std::min(t, machine.pit.next_interrupt);
  return std::min(t, next_scripted_key_time(machine));
}

void begin_retrace(Machine& machine) {
  machine.next_retrace++;
  machine.last_retrace_start = machine.next_retrace_start;
  machine.next_retrace_start = retrace_start(machine.next_retrace);
  machine.retraces++;
  if (machine.frontend.on_retrace != nullptr) {
    machine.frontend.on_retrace(machine, machine.frontend.state);
  }
  if (machine.frontend.poll_input != nullptr) {
    machine.frontend.poll_input(machine, machine.frontend.state);
  }
}

void deliver_scripted_key(Machine& machine) {
  KeyScript& script = machine.script;
  machine_push_key(machine, script.keys[script.next].code);
  script.next++;
}

// Runs every event due by `until`, earliest first.
void run_due_events(Machine& machine, MachineTime until) {
  for (;;) {
    MachineTime retrace = machine.next_retrace_start;
    MachineTime irq = machine.pit.next_interrupt;
    MachineTime key = next_scripted_key_time(machine);
    MachineTime first = std::min({retrace, irq, key});
    if (first > until) break;
    if (first == retrace) {
      begin_retrace(machine);
    } else if (first == irq) {
      pit_reload(machine);
      pic_raise_irq0(machine);
    } else {
      deliver_scripted_key(machine);
    }
    deliver_interrupts(machine);
  }
}

}  // namespace

MachineTime machine_now(const Machine& machine) { return machine.clock.now; }

void machine_service(Machine& machine) {
  run_due_events(machine, machine.clock.now);
  deliver_interrupts(machine);
  if (machine.quit_requested && machine.running) {
    machine.quit_requested = false;
    machine_halt(machine, machine.exit_status);
  }
}

void machine_charge(Machine& machine, MachineTime clocks) {
  machine.clock.now += clocks;
  machine_service(machine);
}

// On a real clock the wait sleeps until the host's clock reaches the target, then machine time
// steps to the target exactly, as on a virtual clock: a wait for the retrace start lands at its
// start, however late the host wakes. Work between waits costs no machine time beyond its
// charges, so machine time trails the host clock by at most that work and never drifts.
void machine_wait_until(Machine& machine, MachineTime target) {
  while (machine.clock.now < target) {
    MachineTime step = std::min(next_event_time(machine), target);
    if (machine.clock.real) {
      int64_t wake = real_ns_of(machine, step);
      if (steady_now_ns() < wake) {
        if (machine.frontend.wait_real != nullptr) {
          machine.frontend.wait_real(machine, machine.frontend.state, wake);
        } else {
          sleep_until_ns(wake);
        }
        if (steady_now_ns() < wake) {
          // Woken early by input: take it, then sleep on.
          if (machine.frontend.poll_input != nullptr) {
            machine.frontend.poll_input(machine, machine.frontend.state);
          }
          machine_service(machine);
          continue;
        }
      }
    }
    machine.clock.now = step;
    machine_service(machine);
  }
}

// The next moment anything can change by itself: what a blocked key wait sleeps towards.
MachineTime machine_next_event(const Machine& machine) { return next_event_time(machine); }

