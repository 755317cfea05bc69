#pragma once
// Sound Blaster DSP state of the virtual PC.
#include <cstdint>

#include "platform/machine_time.h"

constexpr int DSP_READ_QUEUE_BYTES = 4;

struct SoundBlaster {
  uint16_t base_port;  // 0 when the machine has no card
  bool reset_held;     // the last write to the reset port was 1
  MachineTime reset_raised_at;
  MachineTime busy_until;    // the write port reads busy until then
  uint8_t pending_command;   // a command still waiting for its data byte, 0 when none
  bool speaker_on;
  uint8_t read_queue[DSP_READ_QUEUE_BYTES];  // answers waiting at the read-data port
  int read_count;
  uint8_t dac_level;   // the last byte sent to the DAC by direct output; 128 is silence
  uint32_t samples_sent;  // direct-output bytes taken since power on
};

// Machine time that the DSP needs to take one byte at its write port. Short, but long enough
// that the ready bit is really seen set by a program that polls straight after a write.
constexpr MachineTime DSP_BUSY_CLOCKS = 3;
// The reset port must be held at 1 this long before the 0 for the DSP to restart (3 us).
constexpr MachineTime DSP_RESET_PULSE_CLOCKS = 4;
