// The DAC's index state machine. A whole palette written in a row from entry 0 is one event for
// the recorder, however the program set the index on the way.
#include "platform/vga_dac.h"

#include "base/pc.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

constexpr uint16_t NO_RUN = 0xFFFF;

void emit_palette(Machine& machine) {
  machine_emit(machine, MachineEventKind::DAC, 0, machine.dac.rgb, sizeof machine.dac.rgb);
}

void write_data(Machine& machine, uint8_t value) {
  VgaDac& dac = machine.dac;
  dac.rgb[dac.write_index * 3 + dac.write_component] = value & 0x3F;
  if (++dac.write_component < 3) return;
  dac.write_component = 0;
  dac.write_index = static_cast<uint8_t>(dac.write_index + 1);
  if (dac.run_entries == NO_RUN) return;
  if (++dac.run_entries == 256) {
    dac.run_entries = 0;
    emit_palette(machine);
  }
}

uint8_t read_data(Machine& machine) {
  VgaDac& dac = machine.dac;
  uint8_t value = dac.rgb[dac.read_index * 3 + dac.read_component];
  if (++dac.read_component == 3) {
    dac.read_component = 0;
    dac.read_index = static_cast<uint8_t>(dac.read_index + 1);
  }
  return value;
}

uint8_t dac_read(Machine& machine, uint16_t port) {
  switch (port) {
    case VGA_DAC_READ_INDEX: return machine.dac.reading ? 0x03 : 0x00;
    case VGA_DAC_WRITE_INDEX: return machine.dac.write_index;
    case VGA_DAC_DATA: return read_data(machine);
    default: return 0xFF;
  }
}

void dac_write(Machine& machine, uint16_t port, uint8_t value) {
  VgaDac& dac = machine.dac;
  switch (port) {
    case VGA_DAC_READ_INDEX:
      dac.read_index = value;
      dac.read_component = 0;
      dac.reading = true;
      break;
    case VGA_DAC_WRITE_INDEX: {
      // Setting the index to the entry that comes next anyway continues a whole-palette load:
      // the flic's palette writers set it before every entry.
      bool continues = dac.run_entries != NO_RUN && dac.write_component == 0 &&
                       value == dac.write_index && dac.run_entries != 0;
      dac.write_index = value;
      dac.write_component = 0;
      dac.reading = false;
      if (!continues) dac.run_entries = value == 0 ? 0 : NO_RUN;
      break;
    }
    case VGA_DAC_DATA: write_data(machine, value); break;
    default: break;
  }
}

// One OUT as port_out makes it: its bus cycle, the service point, then the DAC takes the byte.
void serviced_write(Machine& machine, uint16_t port, uint8_t value) {
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  dac_write(machine, port, value);
}

// The same where its service point would do nothing.
void quiet_write(Machine& machine, uint16_t port, uint8_t value) {
  machine.clock.now += PORT_ACCESS_CLOCKS;
  dac_write(machine, port, value);
}

}  // namespace

void port_out_dac_entries(uint8_t first, const uint8_t* triples, int count, uint8_t shift) {
  Machine& machine = current_machine();
  constexpr MachineTime ENTRY_CLOCKS = 4 * PORT_ACCESS_CLOCKS;
  for (int i = 0; i < count; ++i, triples += 3) {
    const auto index = static_cast<uint8_t>(first + i);
    const auto red = static_cast<uint8_t>(triples[0] >> shift);
    const auto green = static_cast<uint8_t>(triples[1] >> shift);
    const auto blue = static_cast<uint8_t>(triples[2] >> shift);
    // The four service points of an entry see the state from before it: only the entry's last
    // write can reach the front-end (a whole palette loaded), and that after its service point.
    if (machine_quiet_until(machine, machine.clock.now + ENTRY_CLOCKS)) {
      quiet_write(machine, VGA_DAC_WRITE_INDEX, index);
      quiet_write(machine, VGA_DAC_DATA, red);
      quiet_write(machine, VGA_DAC_DATA, green);
      quiet_write(machine, VGA_DAC_DATA, blue);
    } else {
      serviced_write(machine, VGA_DAC_WRITE_INDEX, index);
      serviced_write(machine, VGA_DAC_DATA, red);
      serviced_write(machine, VGA_DAC_DATA, green);
      serviced_write(machine, VGA_DAC_DATA, blue);
    }
  }
}

void vga_dac_install(Machine& machine) {
  install_port_handler(machine, {VGA_DAC_READ_INDEX, VGA_DAC_DATA, dac_read, dac_write});
}

void vga_dac_reset(Machine& machine) { machine.dac = VgaDac{}; }

void vga_dac_loaded_by_bios(Machine& machine) {
  VgaDac& dac = machine.dac;
  dac.write_index = 0;
  dac.write_component = 0;
  dac.read_index = 0;
  dac.read_component = 0;
  dac.reading = false;
  emit_palette(machine);
}
