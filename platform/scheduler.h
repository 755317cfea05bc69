#pragma once
// Machine time and its timed sources. A device that changes by itself at known machine times
// (the retrace, the timer's output, a key script) adds one row when it is installed: a pointer
// to its own field that says when it next fires, and what firing does. The virtual clock jumps
// straight to the smallest of them; the real clock sleeps towards it.
#include <cstdint>

#include "platform/machine_time.h"
#include "platform/real_time.h"

struct Machine;

constexpr MachineTime NEVER = UINT64_MAX;
constexpr int TIMED_SOURCE_SLOTS = 8;

struct TimedSource {
  const MachineTime* next_time;  // the source's own field; NEVER while nothing is coming
  void (*fire)(Machine& machine, void* state);  // runs the event and moves *next_time on
  void* state;                                  // handed to `fire`
};

// Sources due at the same time fire in the order they were added. `next_due` is the earliest
// of the sources' times, so a service point with nothing due looks at one field: it is found
// again after each firing, and a device that moves its time by other means says so with
// schedule_changed.
struct Schedule {
  TimedSource sources[TIMED_SOURCE_SLOTS];
  int count;
  MachineTime next_due;
};

struct ClockState {
  bool real;
  MachineTime now;
  int64_t real_start_ns;
  HostClock host;  // what a real clock follows
};

// A row for good: devices add theirs when they are installed, a key script when it is attached.
void add_timed_source(Machine& machine, const MachineTime* next_time,
                      void (*fire)(Machine& machine, void* state), void* state);
// A source's time was set by something other than its own firing (a device reprogrammed or
// reset, a key added to a script): the schedule looks at its sources again.
void schedule_changed(Machine& machine);
// Machine time back to 0; on a real clock, 0 is now.
void clock_reset(Machine& machine);
// The host's time, and a sleep on it, as the machine's host clock gives them.
int64_t host_now_ns(const Machine& machine);
void host_sleep_until_ns(const Machine& machine, int64_t wake_ns);
// On a real clock: the host's time (host_now_ns) at which machine time reaches `t`.
int64_t real_ns_of(const Machine& machine, MachineTime t);
// The next moment anything can change by itself: what a blocked key wait sleeps towards.
MachineTime next_timed_event(const Machine& machine);

// Service points: machine_charge and machine_service (inline in machine.h, where the machine's
// record is whole) charge the cost of the program's own work and, when anything is due, call
// this: it delivers due events and interrupts and ends the program at the front-end's request.
void machine_service_due(Machine& machine);
// Service points before this machine time would do nothing: no event due, no interrupt the CPU
// would take, no front-end's request to end (with one of those two, it is now). A run of
// accesses that changes none of that may skip its service points until then.
MachineTime machine_quiet_before(const Machine& machine);
// Waits until machine time reaches `target`: sleeps on a real clock, jumps on a virtual one.
void machine_wait_until(Machine& machine, MachineTime target);
MachineTime machine_now(const Machine& machine);
