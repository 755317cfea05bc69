#pragma once
// The VGA adapter's memory and the registers that say how it is shown: the mode, the attribute
// controller's palette (text colour to DAC entry) and the CRTC's cursor location. Its DAC and
// its input status port are files of their own (vga_dac, vga_status); the BIOS sets modes
// (bios_video).
//
// memory        seen at       in mode
// 00000-0F9FFh  A000:0000     13h: 320 x 200 pixels, one DAC index a byte, rows top down
// 18000-18F9Fh  B800:0000     03h: 80 x 25 cells, character (code page 437) then attribute
// attribute palette           text colour 0-15 to DAC entry: 0-5, 14h, 7, 38h-3Fh after a mode set
#include <cstddef>
#include <cstdint>

#include "base/pc.h"

struct Machine;

constexpr size_t VIDEO_MEMORY_BYTES = 128 * 1024;  // A000:0000 .. BFFF:FFFF
constexpr size_t TEXT_MEMORY_OFFSET = 0x18000;     // B800:0000 inside video memory

struct VgaState {
  uint8_t mode;
  bool refuses_mode_13h;  // fault injection: an adapter without mode 13h
  uint8_t attribute_palette[16];
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint8_t memory[VIDEO_MEMORY_BYTES];
};

void vga_install(Machine& machine, bool refuses_mode_13h);
// Power on: memory and registers cleared, until the BIOS sets its first mode.
void vga_reset(Machine& machine);
