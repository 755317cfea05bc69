#pragma once
// Files and large blocks through DOS: opening a file for binary reading, reading it in requests
// the system can serve, moving in it and closing it, and memory blocks of any 32-bit size from the large-block allocator.
#include <cstdint>

#include "base/result_code.h"

// The largest single request that read_huge makes: 16 bytes short of 64 KB.
constexpr uint32_t MAX_READ_PIECE = 0xFFF0;

struct HugeBlock {
  uint8_t* data;  // first byte of the block: where reads land and decoding starts
  uint8_t* base;  // what the allocator gave, and what goes back to it
};

// Zero-filled. RESULT_NO_MEMORY with both fields null when the allocator has nothing that large.
ResultCode alloc_huge(HugeBlock* block, uint32_t count);
// Gives the block back once and clears the record; a block without memory is left alone.
void free_huge(HugeBlock* block);

// Stores the handle, or the negative value of a failed open, in *handle; RESULT_OPEN_FAILED on
// failure, with the system's error number telling why.
ResultCode open_read_only(int16_t* handle, const char* path);
// One request. A short read at the end of the file is not an error; the rest of the destination
// keeps what it held.
ResultCode read_bytes(int16_t handle, void* destination, uint16_t count);
// `count` bytes into the block from its first byte on, in pieces of at most MAX_READ_PIECE, each
// behind the previous one. Stops at the first failing piece.
ResultCode read_huge(int16_t handle, const HugeBlock* block, uint32_t count);
// Moves the file to `position` from its start; the result is not looked at.
void seek_from_start(int16_t handle, uint32_t position);
// Closes the file; the result is not looked at.
void close_file(int16_t handle);
