// The VGA's memory as the program addresses it, and its power-on state.
#include "platform/vga.h"

#include <cstring>

#include "platform/machine.h"
#include "platform/video_memory.h"

void vga_install(Machine& machine, bool refuses_mode_13h) {
  machine.vga.refuses_mode_13h = refuses_mode_13h;
}

// Leaves refuses_mode_13h alone: it is set at installation and holds across resets.
void vga_reset(Machine& machine) {
  VgaState& vga = machine.vga;
  vga.mode = 0;
  std::memset(vga.attribute_palette, 0, sizeof vga.attribute_palette);
  vga.cursor_row = 0;
  vga.cursor_column = 0;
  std::memset(vga.memory, 0, sizeof vga.memory);
}

uint8_t* video_memory_a000() { return current_machine().vga.memory; }
// Text starts 98304 bytes into the same array, beyond the 64000 bytes of a mode 13h picture.
uint8_t* video_memory_b800() { return current_machine().vga.memory + TEXT_MEMORY_OFFSET; }
