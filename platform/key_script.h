#pragma once
// Keys typed by a script instead of a person, for headless runs and tests: each at a machine
// time, or at the program's next wait for a key. The script belongs to whoever runs the machine
// (the capture tool, a test); attached once, it is one row of the machine's timed sources, so the
// virtual clock jumps straight to the next key, and the keyboard's typist at a wait for a key.
// The keys go into the BIOS buffer as the keyboard interrupt would put them.
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

struct ScriptedKey {
  bool at_prompt;  // typed at the program's next wait for a key, not at `time`
  MachineTime time;
  uint16_t code;
};

constexpr int KEY_SCRIPT_SLOTS = 64;

struct KeyScript {
  ScriptedKey keys[KEY_SCRIPT_SLOTS];
  int count;
  int next;               // the next key to type
  MachineTime next_time;  // when it comes: NEVER for none, or for one meant for a wait
  Machine* machine;       // the machine it is attached to, told when next_time moves
};

// The script must outlive the machine's runs; a machine takes one script. A reset of the
// machine leaves the script where it is.
void attach_key_script(Machine& machine, KeyScript& script);
// Keys come in the order they were added. A script holds 64; more are dropped.
void add_scripted_key(KeyScript& script, const ScriptedKey& key);
