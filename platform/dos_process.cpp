// Interrupt vectors (functions 35h and 25h), program exit, what the program was started with,
// and the recorder's marks.
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_context.h"
#include "platform/trace.h"

InterruptHandler dos_get_vector(uint8_t number) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  return machine.cpu.vectors[number];
}

// The old handler is not returned, so a program that wants to restore it must call dos_get_vector
// first.
void dos_set_vector(uint8_t number, InterruptHandler handler) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  machine.cpu.vectors[number] = handler;
}

void dos_exit(int status) { machine_halt(current_machine(), status); }

// Reading them costs the program nothing: the values lie in memory as the loader left them.
void* program_context() {
  return g_current_machine != nullptr ? g_current_machine->program.context : nullptr;
}

uint32_t program_animation_offset() {
  return g_current_machine != nullptr ? g_current_machine->program.animation_offset : 0;
}

// The frame number travels in the event's value, and the event carries no data bytes.
void trace_frame_decoded(uint32_t number) {
  Machine& machine = current_machine();
  machine_emit(machine, MachineEventKind::FRAME, number, nullptr, 0);
}
