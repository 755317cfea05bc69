#pragma once
// The BIOS keyboard buffer. Keys come from the front-end or a key script as scan code and
// character, the way the keyboard interrupt stores them; the ring keeps one slot free, so it
// holds 15.
//
// INT 16h 00h  AX the next key (scan code high, character low), waiting for one (bios.h)
// INT 16h 01h  ZF clear and AX the next key while one is waiting; the key stays
//
// A poll that finds nothing soon after another one idles the machine briefly (0.5 ms), so a
// program that spins on 01h costs no host time.
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

constexpr int KEY_BUFFER_SLOTS = 16;
// A program that waits for a key when none can come (no script left, no one to type) ends.
constexpr int NO_KEY_EXIT_STATUS = 3;

struct KeyboardState {
  uint16_t ring[KEY_BUFFER_SLOTS];
  int head;  // next key to take
  int tail;  // next free slot
  // A poll that finds nothing close after another one idles briefly instead of spinning.
  bool polled_empty;
  MachineTime last_empty_poll;  // machine time of the last poll that found nothing
};

// Who types when no person does (a key script): asked first at every wait for a key.
struct KeyTypist {
  void* state;
  // Types a key now when the next one is meant for a wait; false when there is none such.
  bool (*type_at_wait)(Machine& machine, void* state);
  const MachineTime* next_key;  // when it types the next one by itself; NEVER for never
};

void keyboard_reset(Machine& machine);
// A key into the buffer. False when it is full: the BIOS beeps and drops the key.
bool machine_push_key(Machine& machine, uint16_t code);
