// INT 10h functions 00h and 0Fh. A mode set clears the screen (unless bit 7 of the mode number
// asks to keep it) and loads the mode's default palette; an adapter that lacks a mode keeps the
// one it has, which is all a caller can see of the failure.
#include <cstring>

#include "base/pc.h"
#include "platform/bios.h"
#include "platform/devices_install.h"
#include "platform/machine.h"
#include "platform/vga_palettes.h"
#include "platform/video_memory.h"

namespace {

constexpr uint8_t KEEP_MEMORY = 0x80;

void clear_text_memory(Machine& machine) {
  uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  for (int i = 0; i < TEXT_COLUMNS * TEXT_ROWS; ++i) {
    text[i * 2] = ' ';
    text[i * 2 + 1] = 0x07;
  }
}

void load_palette(Machine& machine, uint8_t mode) {
  VgaState& vga = machine.vga;
  if (mode == VIDEO_MODE_13H) {
    load_mode_13h_palette(vga.dac);
  } else {
    load_text_mode_palette(vga.dac);
  }
  std::memcpy(vga.attribute_palette, DEFAULT_ATTRIBUTE_PALETTE, sizeof vga.attribute_palette);
  vga.dac_write_index = 0;
  vga.dac_write_component = 0;
  vga.dac_read_index = 0;
  vga.dac_read_component = 0;
  vga.dac_reading = false;  // the BIOS loads the palette through the write index
  machine_emit(machine, MachineEventKind::DAC, 0, vga.dac, sizeof vga.dac);
}

}  // namespace

void vga_set_mode(Machine& machine, uint8_t requested) {
  uint8_t mode = requested & 0x7F;
  bool keep = (requested & KEEP_MEMORY) != 0;
  if (mode != VIDEO_MODE_TEXT && mode != VIDEO_MODE_13H) return;
  if (mode == VIDEO_MODE_13H && machine.vga.refuses_mode_13h) return;
  VgaState& vga = machine.vga;
  vga.mode = mode;
  if (!keep) {
    if (mode == VIDEO_MODE_13H) {
      std::memset(vga.memory, 0, 0x10000);
    } else {
      clear_text_memory(machine);
    }
  }
  vga.cursor_row = 0;
  vga.cursor_column = 0;
  load_palette(machine, mode);
  machine_emit(machine, MachineEventKind::MODE, mode, nullptr, 0);
}

void bios_set_video_mode(uint8_t mode) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  vga_set_mode(machine, mode);
}

uint8_t bios_get_video_mode() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  return machine.vga.mode;
}

uint8_t* video_memory_a000() { return current_machine().vga.memory; }
uint8_t* video_memory_b800() { return current_machine().vga.memory + TEXT_MEMORY_OFFSET; }

// A machine comes up the way DOS leaves it for a program started from the prompt: mode 03h, the
// command line on the first row and the cursor on the next.
void power_on_screen(Machine& machine) {
  vga_set_mode(machine, VIDEO_MODE_TEXT);
  const char* prompt = "C:\\>glimmerhold";
  uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  for (size_t i = 0; prompt[i] != '\0'; ++i) text[i * 2] = static_cast<uint8_t>(prompt[i]);
  machine.vga.cursor_row = 1;
  machine.vga.cursor_column = 0;
}
