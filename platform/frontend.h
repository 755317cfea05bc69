#pragma once
// The monitor and keyboard of the virtual PC. A front-end is a record of hooks that the machine
// calls at its service points; every hook may be null. Three kinds exist: the headless recorder,
// the terminal and the SDL2 window.
#include <cstddef>
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

enum class MachineEventKind : uint8_t {
  MODE,     // a BIOS mode set: value = the mode now active
  DAC,      // a whole-palette load (256 entries written in a row from entry 0): data = 768 values
  KEY,      // the program took a key from the BIOS buffer: value = BIOS key code
  CONSOLE,  // console output: data/size = the bytes as the program wrote them
  FRAME,    // the flic player decoded frame record number `value` (1-based)
  EXIT,     // the program ended: value = exit status
  // The program set timer channel 0 to a mode the 8253 here does not model (0, 1, 4 or 5):
  // value = that mode. Its count runs on as in mode 2.
  PIT_MODE_NOT_MODELLED,
};

struct MachineEvent {
  MachineEventKind kind;
  MachineTime time;
  uint32_t value;
  const uint8_t* data;
  size_t size;
};

struct Frontend {
  void* state;
  // A vertical retrace has begun: the picture of the refresh that just ended is complete.
  void (*on_retrace)(Machine& machine, void* state);
  // Take pending input (keys into the BIOS buffer, a request to quit).
  void (*poll_input)(Machine& machine, void* state);
  // Real clock only: sleep until the steady clock reads `wake_ns` or input arrives.
  void (*wait_real)(Machine& machine, void* state, int64_t wake_ns);
  // The program waits for a key and none is buffered. Returns false when no key can come.
  bool (*supply_key)(Machine& machine, void* state);
  void (*on_event)(Machine& machine, void* state, const MachineEvent& event);
  // The Sound Blaster's DAC took an 8-bit sample (128 is silence) at machine time `time`.
  void (*on_sound_sample)(Machine& machine, void* state, MachineTime time, uint8_t sample,
                          bool speaker_on);
  // The program has ended; the front-end may keep its picture up for the user.
  void (*on_program_end)(Machine& machine, void* state, int status);
};
