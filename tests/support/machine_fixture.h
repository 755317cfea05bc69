#pragma once
// A fresh headless machine on the virtual clock, current for the test's scope, with every event
// it emits kept for the test to look at.
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/machine.h"

struct RecordedEvent {
  MachineEventKind kind;
  MachineTime time;
  uint32_t value;
  std::vector<uint8_t> data;
};

struct TestMachine {
  Machine* machine;
  Machine* previous;
  std::vector<RecordedEvent> events;
};

// Not copyable or movable: the machine's front-end points at it.
struct ScopedTestMachine {
  explicit ScopedTestMachine(const MachineConfig& config = default_machine_config());
  ~ScopedTestMachine();
  ScopedTestMachine(const ScopedTestMachine&) = delete;
  ScopedTestMachine& operator=(const ScopedTestMachine&) = delete;

  Machine& operator*() { return *state.machine; }
  Machine* operator->() { return state.machine; }
  std::vector<RecordedEvent> of_kind(MachineEventKind kind) const;
  std::string console_text() const;

  TestMachine state;
  KeyScript keys{};  // attached to the machine: add_scripted_key(m.keys, ...)
};
