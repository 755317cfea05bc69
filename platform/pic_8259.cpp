// The 8259's ports and its request and in-service state for IRQ 0.
#include "platform/pic_8259.h"

#include "base/pc.h"
#include "platform/machine.h"

namespace {

// OCW3: bits 4-3 are 01; bit 1 set asks for a read register, bit 0 then picks the ISR.
constexpr uint8_t OCW_SELECT_MASK = 0x18;
constexpr uint8_t OCW3 = 0x08;
constexpr uint8_t OCW3_READ_REGISTER = 0x02;
constexpr uint8_t OCW3_READ_ISR = 0x01;

uint8_t pic_read(Machine& machine, uint16_t port) {
  const Pic8259& pic = machine.pic;
  if (port == PIC_MASK_PORT) return pic.mask;
  bool bit = pic.read_isr ? pic.irq0_in_service : pic.irq0_pending;
  return bit ? 0x01 : 0x00;
}

void pic_write(Machine& machine, uint16_t port, uint8_t value) {
  Pic8259& pic = machine.pic;
  if (port == PIC_MASK_PORT) {
    pic.mask = value;
  } else if ((value & OCW_SELECT_MASK) == OCW3) {
    if ((value & OCW3_READ_REGISTER) != 0) pic.read_isr = (value & OCW3_READ_ISR) != 0;
  } else if (value == PIC_NON_SPECIFIC_EOI) {
    pic_end_of_interrupt(machine);
  }
}

}  // namespace

void pic_install(Machine& machine) {
  install_port_handler(machine, {PIC_COMMAND_PORT, PIC_MASK_PORT, pic_read, pic_write});
}

// As the BIOS leaves it: initialised (the IRR selected for reading), nothing masked.
void pic_reset(Machine& machine) { machine.pic = Pic8259{false, false, false, 0x00}; }

void pic_raise_irq0(Machine& machine) { machine.pic.irq0_pending = true; }
void pic_end_of_interrupt(Machine& machine) { machine.pic.irq0_in_service = false; }

int pic_acknowledge(Machine& machine) {
  machine.pic.irq0_pending = false;
  machine.pic.irq0_in_service = true;
  return TIMER_VECTOR;
}
