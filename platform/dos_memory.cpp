// The far heap and DOS memory blocks, out of the machine's own memory size, so a hostile size
// asks for more than the machine has rather than for the host's memory. Tests can make any one
// allocation fail.
#include <cstdlib>
#include <cstring>

#include "platform/devices_install.h"
#include "platform/dos.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"

namespace {

// Each block carries its size in front, so a release gives the memory back to the count, and
// links to the machine's other blocks, so DOS can take back what a program left at its exit.
struct BlockHeader {
  uint64_t bytes;
  BlockHeader* previous;
  BlockHeader* next;
  uint64_t pad;
};

BlockHeader*& first_block(Machine& machine) {
  return reinterpret_cast<BlockHeader*&>(machine.dos.blocks);
}

void unlink_block(Machine& machine, BlockHeader* header) {
  if (header->previous != nullptr) {
    header->previous->next = header->next;
  } else {
    first_block(machine) = header->next;
  }
  if (header->next != nullptr) header->next->previous = header->previous;
  machine.dos.memory_used -= header->bytes;
}

void* allocate(uint32_t bytes, bool zero) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosState& dos = machine.dos;
  ++dos.allocations;
  uint64_t paragraphs = (uint64_t{bytes} + 15) / 16 * 16;
  if (dos.allocations == dos.fail_allocation || dos.memory_used + paragraphs > dos.memory_limit) {
    dos.error_number = DOS_ENOMEM;
    return nullptr;
  }
  size_t total = sizeof(BlockHeader) + static_cast<size_t>(paragraphs);
  void* raw = zero ? std::calloc(1, total) : std::malloc(total);
  if (raw == nullptr) {
    dos.error_number = DOS_ENOMEM;
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  header->bytes = paragraphs;
  header->previous = nullptr;
  header->next = first_block(machine);
  if (header->next != nullptr) header->next->previous = header;
  first_block(machine) = header;
  dos.memory_used += paragraphs;
  return header + 1;
}

void release(void* block) {
  if (block == nullptr) return;
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  unlink_block(machine, header);
  std::free(header);
}

}  // namespace

void release_program_memory(Machine& machine) {
  while (BlockHeader* header = first_block(machine)) {
    unlink_block(machine, header);
    std::free(header);
  }
}

void* dos_far_alloc(uint32_t bytes) { return allocate(bytes, false); }
void dos_far_free(void* block) { release(block); }
void* dos_alloc_block(uint32_t bytes) { return allocate(bytes, true); }
void dos_free_block(void* block) { release(block); }
