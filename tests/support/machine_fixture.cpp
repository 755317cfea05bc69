/*
 * Gives a test its own machine and keeps a log of what that machine emits. The constructor
 * installs `record` as the front-end's event callback with the TestMachine as its state, so events
 * land in `state.events` in order of arrival, and the two query methods filter that list.
 */
#include "tests/support/machine_fixture.h"

namespace {

void record(Machine&, void* state, const MachineEvent& event) {
  auto* test = static_cast<TestMachine*>(state);
  RecordedEvent copy{event.kind, event.time, event.value,
                     std::vector<uint8_t>(event.data, event.data + event.size)};
  test->events.push_back(std::move(copy));
}

}  // namespace

ScopedTestMachine::ScopedTestMachine(const MachineConfig& config) {
  state.machine = create_machine(config);
  state.machine->frontend.state = &state;
  state.machine->frontend.on_event = record;
  attach_key_script(*state.machine, keys);
  state.previous = make_machine_current(state.machine);
}

ScopedTestMachine::~ScopedTestMachine() {
  // The earlier machine becomes current again before this one is destroyed, so the current machine
  // is not a destroyed one.
  make_machine_current(state.previous);
  destroy_machine(state.machine);
}

std::vector<RecordedEvent> ScopedTestMachine::of_kind(MachineEventKind kind) const {
  std::vector<RecordedEvent> out;
  for (const RecordedEvent& e : state.events) {
    if (e.kind == kind) out.push_back(e);
  }
  return out;
}

std::string ScopedTestMachine::console_text() const {
  std::string out;
  for (const RecordedEvent& e : state.events) {
    if (e.kind == MachineEventKind::CONSOLE) out.append(e.data.begin(), e.data.end());
  }
  return out;
}
