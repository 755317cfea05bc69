#pragma once
// The far heap and DOS memory blocks (dos.h), out of the machine's own memory size, so a
// hostile size asks for more than the machine has rather than for the host's memory. Tests can
// make any one allocation fail.
#include <cstdint>

struct Machine;

struct DosMemory {
  uint64_t limit;            // what DOS can hand out
  uint64_t used;             // what the blocks handed out take, in whole paragraphs
  void* blocks;              // the blocks handed out and not yet released, newest first
  uint32_t allocations;      // allocations made so far (far heap and large blocks)
  uint32_t fail_allocation;  // 1-based number of the allocation that fails; 0 = none
};

// `bytes` of memory for programs; 0 gives 640 KiB.
void dos_memory_install(Machine& machine, uint64_t bytes);
// Power on: nothing handed out (any block still held goes back to the host), counts at 0.
void dos_memory_reset(Machine& machine);
// What DOS does at a program's exit: every memory block it still holds goes back.
void dos_memory_release_all(Machine& machine);
