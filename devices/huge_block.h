#pragma once
// Memory blocks of any 32-bit size from the system's large-block allocator, zero-filled.
#include <cstdint>

#include "base/result_code.h"

struct HugeBlock {
  uint8_t* data;  // first byte of the block: where reads land and decoding starts
  uint8_t* base;  // what the allocator gave, and what goes back to it
};

// RESULT_NO_MEMORY with both fields null when the allocator has nothing that large.
ResultCode alloc_huge(HugeBlock* block, uint32_t count);
// Gives the block back once and clears the record; a block without memory is left alone.
void free_huge(HugeBlock* block);
