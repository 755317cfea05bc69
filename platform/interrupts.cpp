// The interrupt flag, the vector table and the taking of an interrupt.
#include "platform/interrupts.h"

#include "platform/machine.h"
#include "platform/ports.h"

void cpu_reset(Machine& machine) { machine.cpu = CpuState{true, 0, {}}; }

bool cpu_would_take_interrupt(const Machine& machine) {
  return machine.cpu.interrupts_enabled && pic_has_request(machine.pic);
}

void deliver_interrupts(Machine& machine) {
  if (!cpu_would_take_interrupt(machine)) return;
  int vector = pic_acknowledge(machine);
  // The CPU clears IF on entry; IRET restores the flags of the interrupted code.
  machine.cpu.interrupts_enabled = false;
  machine.cpu.handler_depth++;
  InterruptHandler handler = machine.cpu.vectors[vector];
  if (handler != nullptr) handler();
  machine.cpu.handler_depth--;
  machine.cpu.interrupts_enabled = true;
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
