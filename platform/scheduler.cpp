// The timed sources' table, the service point and the waits. Waits sleep on a real clock and
// jump on a virtual one.
#include "platform/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/program_path.h"
#include "platform/real_time.h"

namespace {

// The row that fires next; at equal times the one added first.
int first_due(const Schedule& schedule, MachineTime* at) {
  if (schedule.count == 0) {
    *at = NEVER;
    return -1;
  }
  int first = 0;
  MachineTime earliest = *schedule.sources[0].next_time;
  for (int i = 1; i < schedule.count; ++i) {
    MachineTime t = *schedule.sources[i].next_time;
    if (t < earliest) {
      earliest = t;
      first = i;
    }
  }
  *at = earliest;
  return first;
}

// Runs every event due by `until`, earliest first; each may raise an interrupt that is taken
// before the next event. Leaves the schedule's next due time as the sources now say.
void run_due_events(Machine& machine, MachineTime until) {
  Schedule& schedule = machine.schedule;
  for (;;) {
    MachineTime at;
    int first = first_due(schedule, &at);
    schedule.next_due = at;
    if (at > until) break;
    const TimedSource& source = schedule.sources[first];
    source.fire(machine, source.state);
    deliver_interrupts(machine);
  }
}

// A front-end asked to end the program, which ends at the next service point.
bool end_requested(const Machine& machine) { return machine.quit_requested && machine.running; }

}  // namespace

void add_timed_source(Machine& machine, const MachineTime* next_time,
                      void (*fire)(Machine& machine, void* state), void* state) {
  Schedule& schedule = machine.schedule;
  if (schedule.count >= TIMED_SOURCE_SLOTS) {
    std::fprintf(stderr, "%s: no room for another timed source\n", program_name());
    std::abort();
  }
  schedule.sources[schedule.count++] = TimedSource{next_time, fire, state};
  schedule_changed(machine);
}

void schedule_changed(Machine& machine) {
  first_due(machine.schedule, &machine.schedule.next_due);
}

void clock_reset(Machine& machine) {
  machine.clock.now = 0;
  machine.clock.real_start_ns = host_now_ns(machine);
}

int64_t host_now_ns(const Machine& machine) {
  const HostClock& host = machine.clock.host;
  return host.now_ns(host.state);
}

void host_sleep_until_ns(const Machine& machine, int64_t wake_ns) {
  const HostClock& host = machine.clock.host;
  host.sleep_until_ns(host.state, wake_ns);
}

MachineTime next_timed_event(const Machine& machine) { return machine.schedule.next_due; }

int64_t real_ns_of(const Machine& machine, MachineTime t) {
  // Whole seconds apart from the rest, so the product stays in 64 bits for 584 years.
  uint64_t ns = t / PIT_INPUT_HZ * 1000000000 + t % PIT_INPUT_HZ * 1000000000 / PIT_INPUT_HZ;
  return machine.clock.real_start_ns + static_cast<int64_t>(ns);
}

MachineTime machine_now(const Machine& machine) { return machine.clock.now; }

void machine_service_due(Machine& machine) {
  run_due_events(machine, machine.clock.now);
  deliver_interrupts(machine);
  if (end_requested(machine)) {
    machine.quit_requested = false;
    machine_halt(machine, machine.exit_status);
  }
}

MachineTime machine_quiet_before(const Machine& machine) {
  if (cpu_would_take_interrupt(machine) || end_requested(machine)) return machine.clock.now;
  return next_timed_event(machine);
}

// On a real clock the wait sleeps until the host's clock reaches the target, then machine time
// steps to the target exactly, as on a virtual clock: a wait for the retrace start lands at its
// start, however late the host wakes. Work between waits costs no machine time beyond its
// charges, so machine time trails the host clock by at most that work and never drifts.
void machine_wait_until(Machine& machine, MachineTime target) {
  while (machine.clock.now < target) {
    MachineTime step = std::min(next_timed_event(machine), target);
    if (machine.clock.real) {
      int64_t wake = real_ns_of(machine, step);
      if (host_now_ns(machine) < wake) {
        if (machine.frontend.wait_real != nullptr) {
          machine.frontend.wait_real(machine, machine.frontend.state, wake);
        } else {
          host_sleep_until_ns(machine, wake);
        }
        if (host_now_ns(machine) < wake) {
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
