// The far heap and DOS memory blocks, counted against the machine's memory.
#include "platform/dos_memory.h"

#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"

namespace {

// Each block carries its size in front, so a release gives the memory back to the count, and
// links to the machine's other blocks, so DOS can take back what a program left at its exit.
struct BlockHeader {
  // The size after rounding to paragraphs, so a release subtracts exactly what the allocation
  // added.
  uint64_t bytes;
  BlockHeader* previous;
  BlockHeader* next;
  // Brings the header to 32 bytes with 8-byte pointers, so the memory behind it keeps malloc's
  // 16-byte alignment.
  uint64_t pad;
};

BlockHeader*& first_block(Machine& machine) {
  return reinterpret_cast<BlockHeader*&>(machine.dos_memory.blocks);
}

// Takes the block off the list and out of the used count, but leaves freeing it to the caller. A
// block without a predecessor is the list's head.
void unlink_block(Machine& machine, BlockHeader* header) {
  if (header->previous != nullptr) {
    header->previous->next = header->next;
  } else {
    first_block(machine) = header->next;
  }
  if (header->next != nullptr) header->next->previous = header->previous;
  machine.dos_memory.used -= header->bytes;
}

void* allocate(uint32_t bytes, bool zero) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosMemory& memory = machine.dos_memory;
  ++memory.allocations;
  // Rounds up to whole 16-byte paragraphs: 1 becomes 16 and 17 becomes 32. The sum is made in 64
  // bits, so a size near 4 GiB cannot wrap to a small one.
  uint64_t paragraphs = (uint64_t{bytes} + 15) / 16 * 16;
  if (memory.allocations == memory.fail_allocation || memory.used + paragraphs > memory.limit) {
    dos_fail(machine, DOS_ENOMEM);
    return nullptr;
  }
  // The header is extra host memory and does not count against the machine's limit.
  size_t total = sizeof(BlockHeader) + static_cast<size_t>(paragraphs);
  void* raw = zero ? std::calloc(1, total) : std::malloc(total);
  if (raw == nullptr) {
    dos_fail(machine, DOS_ENOMEM);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  header->bytes = paragraphs;
  header->previous = nullptr;
  header->next = first_block(machine);
  if (header->next != nullptr) header->next->previous = header;
  first_block(machine) = header;
  memory.used += paragraphs;
  // The caller gets the address just behind the header; release steps back by one header to find
  // it again.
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

void dos_memory_install(Machine& machine, uint64_t bytes) {
  machine.dos_memory.limit = bytes != 0 ? bytes : 640u * 1024u;
}

void dos_memory_reset(Machine& machine) {
  // The blocks must go before the counts are cleared. The limit set at installation stays.
  dos_memory_release_all(machine);
  machine.dos_memory.allocations = 0;
  machine.dos_memory.fail_allocation = 0;
}

void dos_memory_release_all(Machine& machine) {
  // unlink_block moves the head to the next block, which is what ends this loop.
  while (BlockHeader* header = first_block(machine)) {
    unlink_block(machine, header);
    std::free(header);
  }
}

void* dos_far_alloc(uint32_t bytes) { return allocate(bytes, false); }
void dos_far_free(void* block) { release(block); }
void* dos_alloc_block(uint32_t bytes) { return allocate(bytes, true); }
void dos_free_block(void* block) { release(block); }
