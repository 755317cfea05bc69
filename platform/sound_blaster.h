#pragma once
// The Sound Blaster's DSP: reset and its AAh answer, the speaker, direct 8-bit output. The card
// sits at a base port chosen when the machine is built (220h by default), or is absent.
//
// base+06h  write: reset. 1 starts a reset, 0 after at least 3 us ends it and the DSP answers AAh.
// base+0Ah  read:  read data, the next waiting answer (FFh when none is waiting).
// base+0Ch  write: command or data byte. read: bit 7 set while the DSP is still taking a byte.
// base+0Eh  read:  read-buffer status, bit 7 set while an answer is waiting.
//
// Commands: 10h direct output (the next byte goes to the DAC), D1h speaker on, D3h speaker off,
// D8h speaker status (FFh on, 00h off), E1h version (02h, 01h). Others are taken and ignored.
// A byte written while the DSP is still busy with the previous one is lost, as on the card.
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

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

// Puts the card's ports on the bus at `base_port`; 0 leaves the machine without a card, its
// ports unmapped.
void sound_blaster_install(Machine& machine, uint16_t base_port);
// Power on: no answer waiting, the speaker off, the DAC at silence.
void sound_blaster_reset(Machine& machine);
