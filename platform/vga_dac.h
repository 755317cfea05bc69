#pragma once
// The VGA's DAC: 256 colours of three 6-bit components, with a read and a write index of their
// own.
//
// port   read                            write
// 3C7h   DAC state: 3 after a write to   read index; the next 3C9h read gives its red
//        3C7h, 0 after one to 3C8h
// 3C8h   write index                     write index; the next 3C9h write loads its red
// 3C9h   next component of the read      next component of the write index; after blue the
//        index; after blue it steps on   index steps on (255 wraps to 0); values keep 6 bits
//
// port_out_dac_entries (ports.h) writes a run of entries as a 3C8h and three 3C9h writes each
// would, and port_out_dac_data a run of 3C9h writes, both skipping the service points where
// nothing would happen.
#include <cstdint>

struct Machine;

struct VgaDac {
  uint8_t rgb[768];  // red, green, blue of entry 0, then entry 1 ...
  uint8_t write_index;
  uint8_t write_component;
  uint8_t read_index;
  uint8_t read_component;
  bool reading;           // the last index written was the read index (3C7h)
  uint16_t run_entries;  // entries written in a row from entry 0 since the index was set
};

void vga_dac_install(Machine& machine);
void vga_dac_reset(Machine& machine);
// After the BIOS has loaded a whole palette into `rgb` through the write index.
void vga_dac_loaded_by_bios(Machine& machine);
