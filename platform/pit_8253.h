#pragma once
// The 8253 timer, channel 0: input 1,193,180 Hz, its output wired to IRQ 0. The other two
// channels (memory refresh, the speaker) are not wired to anything here.
//
// port  read                                   write
// 40h   the latched count, else the live one   the divisor (0 means 65536), in the order
//       (low byte, high byte as programmed)    the access mode gives; loading starts a period
// 43h   -                                      command: bits 7-6 channel (0 only), 5-4 access
//                                              (00 latch, 01 low, 10 high, 11 low then high),
//                                              3-1 mode (2 rate generator, 3 square wave;
//                                              6 and 7 are 2 and 3; 0, 1, 4 and 5 are not
//                                              modelled: an event says so and the count runs
//                                              as in mode 2), 0 BCD (ignored)
//
// A latched reading whose high byte equals the previous one waits until the count has moved
// on, so a program polling the chip costs no host time.
#include <cstdint>

#include "platform/machine_time.h"

struct Machine;

struct Pit8253 {
  uint8_t mode;             // 0..5
  uint8_t access;           // 1 low byte, 2 high byte, 3 low then high
  uint32_t divisor;         // 1..65536
  MachineTime count_start;  // when the count was last loaded
  bool write_high_next;
  uint8_t pending_low;
  bool latched;
  uint16_t latch_value;
  bool read_high_next;
  int last_high_read;          // high byte of the previous latched read, -1 when none
  MachineTime next_interrupt;  // when the output next raises IRQ 0: a timed source
};

void pit_install(Machine& machine);
// As the BIOS programs it: mode 3, divisor 65536 (18.2 interrupts a second) from time 0.
void pit_reset(Machine& machine);
