#pragma once
// The CPU's side of interrupts: the interrupt flag (CLI, STI, PUSHF/POPF: ports.h) and the
// vector table (DOS functions 25h and 35h). A request from the 8259 is taken only at a service
// point, so the program stays single-threaded; its handler runs with the flag clear, and the
// flag comes back set, as after the CPU's entry and IRET.
using InterruptHandler = void (*)();

struct Machine;

struct CpuState {
  bool interrupts_enabled;
  int handler_depth;  // handlers running, one inside the other
  InterruptHandler vectors[256];
};

// Power on: the flag set (DOS starts a program with interrupts enabled), no vector filled; the
// BIOS fills its own afterwards.
void cpu_reset(Machine& machine);
// A request the 8259 holds and the flag allows: what deliver_interrupts would take now.
bool cpu_would_take_interrupt(const Machine& machine);
// Takes a request the 8259 holds, when the flag allows, and runs its handler.
void deliver_interrupts(Machine& machine);
