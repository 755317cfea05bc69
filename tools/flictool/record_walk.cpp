/*
 * Walks a flic's frame records by seeking from header to header, adding each record's size to the
 * offset, to find the first one whose end lies beyond the file's.
 */
#include "tools/flictool/record_walk.h"

#include <cstdio>

namespace {

constexpr uint32_t FRAME_HEADER_BYTES = 16;
constexpr uint16_t FRAME_MAGIC = 0xF1FA;

}  // namespace

uint32_t first_cut_record(const char* path, uint64_t flic_offset, uint32_t frame1_offset, uint32_t count) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  uint32_t cut = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    const uint64_t file_bytes = length < 0 ? 0 : static_cast<uint64_t>(length);
    uint64_t at = flic_offset + frame1_offset;
    for (uint32_t n = 1; n <= count && cut == 0; ++n) {
      uint8_t h[FRAME_HEADER_BYTES];
      if (at + FRAME_HEADER_BYTES > file_bytes || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
          std::fread(h, 1, sizeof h, file) != sizeof h) {
        cut = n;
        break;
      }
      if ((h[4] | (h[5] << 8)) != FRAME_MAGIC) break;  // the player reports that one itself
      const int32_t size = static_cast<int32_t>(h[0] | (h[1] << 8) | (h[2] << 16) | (uint32_t{h[3]} << 24));
      // A size of 16 or less, negative ones included, counts as the bare header, so the walk still
      // moves on: a stored FFFFFFFFh reads as -1 and steps 16 bytes.
      const uint64_t consumed = size <= static_cast<int32_t>(FRAME_HEADER_BYTES) ? FRAME_HEADER_BYTES : uint64_t(size);
      // A record that ends exactly where the file does is whole.
      if (at + consumed > file_bytes) cut = n;
      at += consumed;
    }
  }
  std::fclose(file);
  return cut;
}
