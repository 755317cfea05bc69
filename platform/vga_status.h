#pragma once
// The VGA's input status register 1 and the vertical retrace that drives it: modes 03h and 13h
// refresh at 70.086 Hz, each retrace pulse lasting two scan lines (machine_time.h). The start
// of every retrace is a timed source: the front-end takes the finished picture there.
//
// port   read
// 3DAh   bit 3 vertical retrace, bit 0 display disabled (set during the retrace too)
//
// A poll that would read the same status again waits for its next change instead of spinning.
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

struct VgaRetrace {
  uint64_t next;           // number of the next retrace to begin
  MachineTime next_start;  // when it begins: a timed source
  MachineTime last_start;  // when the one before it began
  uint64_t begun;          // retraces that have begun: the refreshes since power on
  uint8_t last_status_read;  // the previous value read from port 3DAh
};

void vga_status_install(Machine& machine);
// Power on: retrace 0 begins at time 0.
void vga_status_reset(Machine& machine);
bool vga_in_retrace(const Machine& machine);
