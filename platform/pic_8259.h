#pragma once
// The 8259 interrupt controller, as far as the PC's timer line (IRQ 0, vector 08h) needs it.
//
// port  read                                      write
// 20h   request register (IRR); the in-service    20h: non-specific end of interrupt
//       register (ISR) after OCW3 0Bh, IRR again  OCW3 (bit 4 clear, bit 3 set): 0Ah reads
//       after 0Ah                                 the IRR from then on, 0Bh the ISR
// 21h   interrupt mask register                   interrupt mask register; bit 0 masks IRQ 0
//
// A request waits in the IRR until the CPU takes it; it is then in service until the handler's
// end of interrupt, and no new one is taken meanwhile.
#include <cstdint>

struct Machine;

struct Pic8259 {
  bool irq0_pending;     // IRR bit 0
  bool irq0_in_service;  // ISR bit 0
  bool read_isr;         // what port 20h reads, as the last OCW3 with a read command chose
  uint8_t mask;          // port 21h
};

void pic_install(Machine& machine);
void pic_reset(Machine& machine);
void pic_raise_irq0(Machine& machine);
void pic_end_of_interrupt(Machine& machine);

// A request the CPU could take now (its flag allowing).
inline bool pic_has_request(const Pic8259& pic) {
  return pic.irq0_pending && !pic.irq0_in_service && (pic.mask & 0x01) == 0;
}
// The CPU takes the request pic_has_request saw: it goes in service; gives its vector.
int pic_acknowledge(Machine& machine);
