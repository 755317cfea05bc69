#pragma once
// The video BIOS: INT 10h functions 00h and 0Fh (bios.h) and the screen a machine comes up
// with. It keeps no state of its own: the mode, the palettes and the cursor are the adapter's
// registers (vga, vga_dac), so what the BIOS reports is what the ports show.
#include <cstdint>

struct Machine;

// A mode set (03h or 13h; bit 7 keeps the memory): clears the screen and loads the mode's
// palettes. An adapter that lacks the mode keeps the one it has.
void bios_video_set_mode(Machine& machine, uint8_t mode);
// The screen DOS leaves for a program started from the prompt: mode 03h, the command line on
// the first row, the cursor on the next.
void bios_video_power_on(Machine& machine);
