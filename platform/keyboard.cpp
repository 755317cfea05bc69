// The keyboard buffer, the waits for a key and INT 16h.
#include "platform/keyboard.h"

#include <cstdio>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/program_path.h"

namespace {

// How long a key poll in a tight loop idles, and what counts as a tight loop.
constexpr MachineTime IDLE_CLOCKS = PIT_INPUT_HZ / 2000;   // 0.5 ms
constexpr MachineTime LOOP_CLOCKS = PIT_INPUT_HZ / 1000;   // polls closer than 1 ms

bool buffer_empty(const KeyboardState& keyboard) { return keyboard.head == keyboard.tail; }

uint16_t take_key(Machine& machine) {
  KeyboardState& keyboard = machine.keyboard;
  uint16_t code = keyboard.ring[keyboard.head];
  keyboard.head = (keyboard.head + 1) % KEY_BUFFER_SLOTS;
  return code;
}

[[noreturn]] void no_key_can_come(Machine& machine) {
  std::fprintf(stderr,
               "%s: the program waits for a key at %.1f ms and no key can come\n", program_name(),
               ms_from_clocks_exact(machine.clock.now));
  machine_halt(machine, NO_KEY_EXIT_STATUS);
}

// Blocks until a key is in the buffer: from the typist, the front-end, or a real wait.
void wait_for_key(Machine& machine) {
  while (buffer_empty(machine.keyboard)) {
    const KeyTypist& typist = machine.typist;
    if (typist.type_at_wait != nullptr && typist.type_at_wait(machine, typist.state)) break;
    if (machine.frontend.supply_key != nullptr &&
        machine.frontend.supply_key(machine, machine.frontend.state)) {
      machine_service(machine);
      continue;
    }
    MachineTime scripted = typist.next_key != nullptr ? *typist.next_key : NEVER;
    if (machine.clock.real) {
      // Sleep towards the next thing that can happen; retraces take the front-end's input.
      machine_wait_until(machine, next_timed_event(machine));
      continue;
    }
    if (scripted == NEVER && machine.frontend.poll_input == nullptr) no_key_can_come(machine);
    if (scripted == NEVER) {
      machine.frontend.poll_input(machine, machine.frontend.state);
      if (buffer_empty(machine.keyboard)) no_key_can_come(machine);
      continue;
    }
    machine_wait_until(machine, scripted);
  }
}

void idle_after_empty_poll(Machine& machine) {
  KeyboardState& keyboard = machine.keyboard;
  MachineTime now = machine.clock.now;
  bool tight = keyboard.polled_empty && now - keyboard.last_empty_poll < LOOP_CLOCKS;
  keyboard.polled_empty = true;
  keyboard.last_empty_poll = now;
  if (tight) {
    machine_wait_until(machine, now + IDLE_CLOCKS);
    keyboard.last_empty_poll = machine.clock.now;
  }
}

}  // namespace

void keyboard_reset(Machine& machine) { machine.keyboard = KeyboardState{}; }

bool machine_push_key(Machine& machine, uint16_t code) {
  KeyboardState& keyboard = machine.keyboard;
  int next = (keyboard.tail + 1) % KEY_BUFFER_SLOTS;
  if (next == keyboard.head) return false;  // full: the BIOS beeps and drops the key
  keyboard.ring[keyboard.tail] = code;
  keyboard.tail = next;
  return true;
}

bool bios_key_waiting(uint16_t* code) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  if (buffer_empty(machine.keyboard)) {
    idle_after_empty_poll(machine);
    if (buffer_empty(machine.keyboard)) return false;
  }
  machine.keyboard.polled_empty = false;
  if (code != nullptr) *code = machine.keyboard.ring[machine.keyboard.head];
  return true;
}

uint16_t bios_read_key() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  wait_for_key(machine);
  machine.keyboard.polled_empty = false;
  uint16_t code = take_key(machine);
  machine_emit(machine, MachineEventKind::KEY, code, nullptr, 0);
  return code;
}
