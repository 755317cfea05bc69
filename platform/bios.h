#pragma once
// The PC BIOS services the program calls: video (INT 10h), keyboard (INT 16h), time of day (INT 1Ah).
#include <cstdint>

// INT 10h AH=00h: set a video mode (03h or 13h); clears the screen and loads the mode's palette.
void bios_set_video_mode(uint8_t mode);
// INT 10h AH=0Fh: AL, the current mode.
uint8_t bios_get_video_mode();

// INT 16h AH=01h: true when a key is waiting; its code (scan code high, character low) goes to
// *code. The key stays in the buffer.
bool bios_key_waiting(uint16_t* code);
// INT 16h AH=00h: takes the next key, waiting for one when the buffer is empty.
uint16_t bios_read_key();

struct BiosTickReading {
  uint16_t cx;      // high word of the tick count since midnight
  uint16_t dx;      // low word
  uint8_t al;       // nonzero when midnight has passed since the last reading
};
// INT 1Ah AH=00h.
BiosTickReading bios_read_tick_count();
