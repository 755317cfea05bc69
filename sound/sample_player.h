#pragma once
// The Sound Blaster sample player: finds the card on the ports 210h..260h, and plays the built-in
// sample through the DSP's direct output, one byte per timer interrupt, with its own handler on
// the timer vector 08h.
#include <cstdint>

#include "base/pc.h"
#include "platform/dos.h"

struct SamplePlayer {
  uint16_t base_port;
  uint16_t reset_port;   // base + 6
  uint16_t write_port;   // base + 0Ch; when read, bit 7 set means the DSP is busy
  uint16_t read_port;    // base + 0Ah
  uint16_t status_port;  // base + 0Eh; moves with the base but is never read or written
  uint16_t ready_byte;   // what a DSP answers after a reset
  // Shared with the timer handler. 1 while idle and once the last byte is out, 0 while bytes
  // remain. The handler only ever runs inside a platform call, so the foreground sees its
  // changes after any call without needing volatile.
  int32_t done;
  uint32_t position;  // index of the next sample byte to send
  uint32_t end;       // bytes to play
  InterruptHandler saved_timer_vector;  // the vector-08h handler from before start_sample
};

constexpr SamplePlayer SAMPLE_PLAYER_INITIAL = {0x210, 0x216, 0x21C, 0x21A, 0x21E, 0x00AA,
                                                1,     0,     0,     nullptr};

// The player's one instance.
extern SamplePlayer sample_player;

constexpr uint16_t PROBE_BASE_STEP = 0x10;
constexpr uint16_t PROBE_END_BASE = 0x270;
constexpr int PROBE_READS = 100;
constexpr int32_t DSP_RESET_PULSE_MS = 3;

// A DSP takes a byte within a few microseconds. A wait for its ready bit gives up after this many
// reads of the write port (each an ISA bus cycle of about 1 us), and the byte it was for is not
// written: a dead or missing card costs a fraction of a millisecond per write instead of a hang.
constexpr int DSP_WAIT_POLLS = 256;

// Below 19 per second the timer divisor would not fit in 16 bits; slower rates play at 19.
constexpr uint16_t MIN_SAMPLE_RATE_HZ = 19;

// 1 when a DSP answered its reset (the port fields then hold its ports), 0 when none did; the
// fields are then left at base 270h. Probing starts at the current base, not at 210h. Call it
// only while no sample is playing: its reset pulse waits on the clock that playback stops.
uint16_t detect_sound_blaster();

// Speaker output on (nonzero) or off.
void set_speaker(uint16_t on);

// Starts the sample's first `length` bytes at `rate` bytes a second and returns at once; `done`
// turns 1 in the interrupt that sends the last byte. A length beyond the sample plays the whole
// sample. Starting again while the handler is installed (playing or finished) first stops the
// playback under way, so the saved vector always stays the system's own.
void start_sample(uint16_t rate, uint32_t length);

// Ends playback: speaker off, the saved vector back on 08h, the timer back at 18.2 Hz in mode 2.
// Without the player's handler on vector 08h it does nothing at all.
void stop_sample();

// The vector-08h handler that start_sample installs.
void sample_timer_handler();
