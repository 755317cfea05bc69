/*
 * Pairs each DOS large-block allocation with its release through a record whose null base means
 * nothing is held.
 */
#include "devices/huge_block.h"

#include "platform/dos.h"

ResultCode alloc_huge(HugeBlock* block, uint32_t count) {
  block->base = static_cast<uint8_t*>(dos_alloc_block(count));
  block->data = block->base;
  return block->base == nullptr ? RESULT_NO_MEMORY : RESULT_SUCCESS;
}

void free_huge(HugeBlock* block) {
  if (block->base == nullptr) return;
  dos_free_block(block->base);
  *block = HugeBlock{};
}
