// INT 10h functions 00h and 0Fh, and the power-on screen. A mode set clears the screen (unless bit 7 of the mode number
// asks to keep it) and loads the mode's default palette; an adapter that lacks a mode keeps the
// one it has, which is all a caller can see of the failure.
#include "platform/bios_video.h"

#include <cstring>

#include "base/pc.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/vga_palettes.h"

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
  if (mode == VIDEO_MODE_13H) {
    load_mode_13h_palette(machine.dac.rgb);
  } else {
    load_text_mode_palette(machine.dac.rgb);
  }
  std::memcpy(machine.vga.attribute_palette, DEFAULT_ATTRIBUTE_PALETTE,
              sizeof machine.vga.attribute_palette);
  vga_dac_loaded_by_bios(machine);
}

}  // namespace

void bios_video_set_mode(Machine& machine, uint8_t requested) {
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
  bios_video_set_mode(machine, mode);
}

uint8_t bios_get_video_mode() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  return machine.vga.mode;
}

void bios_video_power_on(Machine& machine) {
  bios_video_set_mode(machine, VIDEO_MODE_TEXT);
  const char* prompt = "C:\\>glimmerhold";
  uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  for (size_t i = 0; prompt[i] != '\0'; ++i) text[i * 2] = static_cast<uint8_t>(prompt[i]);
  machine.vga.cursor_row = 1;
  machine.vga.cursor_column = 0;
}
