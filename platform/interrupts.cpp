// The interrupt flag, the 8259's IRQ 0 line (ports 20h/21h) and the BIOS's own timer handler.
// Port 20h reads the request register (IRR) until an OCW3 asks for the in-service one.
// Interrupts arrive only at service points, so the program stays single-threaded.
#include "base/pc.h"
#include "platform/bios.h"
#include "platform/devices_install.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

// OCW3 (bit 4 clear, bit 3 set): bits 1-0 = 10 reads the request register at port 20h from
// then on, 11 the in-service register; 0x to bit 1 leaves the choice as it was.
constexpr uint8_t OCW_SELECT_MASK = 0x18;
constexpr uint8_t OCW3 = 0x08;
constexpr uint8_t OCW3_READ_REGISTER = 0x02;
constexpr uint8_t OCW3_READ_ISR = 0x01;

uint8_t pic_read(Machine& machine, uint16_t port) {
  const PicState& pic = machine.pic;
  if (port == PIC_MASK_PORT) return pic.mask;
  bool bit = pic.read_isr ? pic.irq0_in_service : pic.irq0_pending;
  return bit ? 0x01 : 0x00;
}

void pic_write(Machine& machine, uint16_t port, uint8_t value) {
  if (port == PIC_MASK_PORT) {
    machine.pic.mask = value;
  } else if ((value & OCW_SELECT_MASK) == OCW3) {
    if ((value & OCW3_READ_REGISTER) != 0) machine.pic.read_isr = (value & OCW3_READ_ISR) != 0;
  } else if (value == PIC_NON_SPECIFIC_EOI) {
    pic_end_of_interrupt(machine);
  }
}

}  // namespace

void pic_raise_irq0(Machine& machine) { machine.pic.irq0_pending = true; }
void pic_end_of_interrupt(Machine& machine) { machine.pic.irq0_in_service = false; }

void deliver_interrupts(Machine& machine) {
  PicState& pic = machine.pic;
  if (!machine.cpu.interrupts_enabled || !pic.irq0_pending || pic.irq0_in_service) return;
  if ((pic.mask & 0x01) != 0) return;
  pic.irq0_pending = false;
  pic.irq0_in_service = true;
  // The CPU clears IF on entry; IRET restores the flags of the interrupted code.
  machine.cpu.interrupts_enabled = false;
  machine.cpu.handler_depth++;
  InterruptHandler handler = machine.cpu.vectors[0x08];
  if (handler != nullptr) handler();
  machine.cpu.handler_depth--;
  machine.cpu.interrupts_enabled = true;
}

// INT 08h as the BIOS installs it: count the tick, roll over at midnight, acknowledge.
void bios_timer_interrupt() {
  Machine& machine = current_machine();
  BiosTime& time = machine.bios_time;
  if (++time.tick_count >= TICKS_PER_DAY) {
    time.tick_count = 0;
    time.midnight = 1;
    time.days++;
  }
  pic_end_of_interrupt(machine);
}

void install_pic_ports(Machine& machine) {
  machine.cpu.interrupts_enabled = true;
  machine.cpu.vectors[0x08] = bios_timer_interrupt;
  install_port_handler(machine, {PIC_COMMAND_PORT, PIC_MASK_PORT, pic_read, pic_write});
}

uint8_t port_in(uint16_t port) {
  Machine& machine = current_machine();
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  for (int i = 0; i < machine.bus.count; ++i) {
    const PortHandler& h = machine.bus.handlers[i];
    if (port >= h.first && port <= h.last && h.read != nullptr) return h.read(machine, port);
  }
  return 0xFF;
}

void port_out(uint16_t port, uint8_t value) {
  Machine& machine = current_machine();
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  for (int i = 0; i < machine.bus.count; ++i) {
    const PortHandler& h = machine.bus.handlers[i];
    if (port >= h.first && port <= h.last && h.write != nullptr) {
      h.write(machine, port, value);
      return;
    }
  }
}

void cpu_disable_interrupts() { current_machine().cpu.interrupts_enabled = false; }

void cpu_enable_interrupts() {
  Machine& machine = current_machine();
  machine.cpu.interrupts_enabled = true;
  deliver_interrupts(machine);
}

bool cpu_interrupts_enabled() { return current_machine().cpu.interrupts_enabled; }

void cpu_restore_interrupts(bool enabled) {
  if (enabled) {
    cpu_enable_interrupts();
  } else {
    cpu_disable_interrupts();
  }
}

BiosTickReading bios_read_tick_count() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  BiosTime& time = machine.bios_time;
  BiosTickReading reading{static_cast<uint16_t>(time.tick_count >> 16),
                          static_cast<uint16_t>(time.tick_count & 0xFFFF), time.midnight};
  time.midnight = 0;
  return reading;
}
