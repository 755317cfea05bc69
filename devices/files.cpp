/*
 * Wraps the DOS calls for memory blocks and files so that callers get result codes, negative on
 * failure, instead of raw returns. A block is allocated, filled through read_huge from an open
 * handle, and released by free_huge.
 */
#include "devices/files.h"

#include "platform/dos.h"

ResultCode alloc_huge(HugeBlock* block, uint32_t count) {
  block->base = static_cast<uint8_t*>(dos_alloc_block(count));
  block->data = block->base;
  return block->base == nullptr ? RESULT_NO_MEMORY : RESULT_SUCCESS;
}

// Frees by `base`, the address DOS gave, and then clears the block, so a second call, or one after
// a failed alloc_huge, does nothing.
void free_huge(HugeBlock* block) {
  if (block->base == nullptr) return;
  dos_free_block(block->base);
  *block = HugeBlock{};
}

ResultCode open_read_only(int16_t* handle, const char* path) {
  *handle = dos_open_read_only(path);
  return *handle < 0 ? RESULT_OPEN_FAILED : RESULT_SUCCESS;
}

ResultCode read_bytes(int16_t handle, void* destination, uint16_t count) {
  return dos_read(handle, destination, count) < 0 ? RESULT_READ_FAILED : RESULT_SUCCESS;
}

ResultCode read_huge(int16_t handle, const HugeBlock* block, uint32_t count) {
  // The address space is flat, so a piece never wraps inside a segment: each one simply lands
  // `piece` bytes behind the previous one.
  uint8_t* destination = block->data;
  // One DOS read takes a 16-bit count, hence the pieces. A count of 0 succeeds without reading;
  // after a failure the earlier pieces stay in the block.
  while (count != 0) {
    const uint32_t piece = count <= MAX_READ_PIECE ? count : MAX_READ_PIECE;
    const ResultCode result = read_bytes(handle, destination, static_cast<uint16_t>(piece));
    if (result < 0) return result;
    destination += piece;
    count -= piece;
  }
  return RESULT_SUCCESS;
}

void seek_from_start(int16_t handle, uint32_t position) { dos_seek(handle, position); }

void close_file(int16_t handle) { dos_close(handle); }
