// The VGA's DAC (3C7h read index, 3C8h write index, 3C9h data) and input status 1 (3DAh).
//
// port   read                          write
// 3C7h   DAC state: 3 after a write     read index; the next 3C9h read gives its red
//        to 3C7h, 0 after one to 3C8h
// 3C8h   write index                   write index; the next 3C9h write loads its red
// 3C9h   next component of the read    next component of the write index; after blue the
//        index, auto-increment         index steps on; values are 6-bit
// 3DAh   bit 3 vertical retrace, bit 0 display disabled
#include "base/pc.h"
#include "platform/devices_install.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t NO_RUN = 0xFFFF;

void dac_write_data(Machine& machine, uint8_t value) {
  VgaState& vga = machine.vga;
  vga.dac[vga.dac_write_index * 3 + vga.dac_write_component] = value & 0x3F;
  if (++vga.dac_write_component < 3) return;
  vga.dac_write_component = 0;
  vga.dac_write_index = static_cast<uint8_t>(vga.dac_write_index + 1);
  if (vga.dac_run_entries == NO_RUN) return;
  if (++vga.dac_run_entries == 256) {
    vga.dac_run_entries = 0;
    machine_emit(machine, MachineEventKind::DAC, 0, vga.dac, sizeof vga.dac);
  }
}

uint8_t dac_read_data(Machine& machine) {
  VgaState& vga = machine.vga;
  uint8_t value = vga.dac[vga.dac_read_index * 3 + vga.dac_read_component];
  if (++vga.dac_read_component == 3) {
    vga.dac_read_component = 0;
    vga.dac_read_index = static_cast<uint8_t>(vga.dac_read_index + 1);
  }
  return value;
}

uint8_t status_now(const Machine& machine) {
  return vga_in_retrace(machine) ? (VGA_STATUS_RETRACE | VGA_STATUS_DISPLAY_DISABLED) : 0;
}

// A poll that would read the same status again waits for the next change instead of spinning.
uint8_t read_input_status(Machine& machine) {
  uint8_t value = status_now(machine);
  if (value == machine.last_status_read) {
    MachineTime change;
    if (value & VGA_STATUS_RETRACE) {
      change = machine.last_retrace_start + RETRACE_PULSE_CLOCKS;
    } else {
      change = machine.next_retrace_start;
    }
    machine_wait_until(machine, change);
    value = status_now(machine);
  }
  machine.last_status_read = value;
  return value;
}

uint8_t vga_read(Machine& machine, uint16_t port) {
  switch (port) {
    case VGA_DAC_READ_INDEX: return machine.vga.dac_reading ? 0x03 : 0x00;
    case VGA_DAC_WRITE_INDEX: return machine.vga.dac_write_index;
    case VGA_DAC_DATA: return dac_read_data(machine);
    case VGA_INPUT_STATUS: return read_input_status(machine);
    default: return 0xFF;
  }
}

void vga_write(Machine& machine, uint16_t port, uint8_t value) {
  VgaState& vga = machine.vga;
  switch (port) {
    case VGA_DAC_READ_INDEX:
      vga.dac_read_index = value;
      vga.dac_read_component = 0;
      vga.dac_reading = true;
      break;
    case VGA_DAC_WRITE_INDEX: {
      // Setting the index to the entry that comes next anyway continues a whole-palette load:
      // the flic's palette writers set it before every entry.
      bool continues = vga.dac_run_entries != NO_RUN && vga.dac_write_component == 0 &&
                       value == vga.dac_write_index && vga.dac_run_entries != 0;
      vga.dac_write_index = value;
      vga.dac_write_component = 0;
      vga.dac_reading = false;
      if (!continues) vga.dac_run_entries = value == 0 ? 0 : NO_RUN;
      break;
    }
    case VGA_DAC_DATA: dac_write_data(machine, value); break;
    default: break;
  }
}

}  // namespace

bool vga_in_retrace(const Machine& machine) {
  if (machine.next_retrace == 0) return false;
  MachineTime start = machine.last_retrace_start;
  return machine.clock.now < start + RETRACE_PULSE_CLOCKS;
}

void install_vga_ports(Machine& machine) {
  install_port_handler(machine, {VGA_DAC_READ_INDEX, VGA_DAC_DATA, vga_read, vga_write});
  install_port_handler(machine, {VGA_INPUT_STATUS, VGA_INPUT_STATUS, vga_read, vga_write});
}
