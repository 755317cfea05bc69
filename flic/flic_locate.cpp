#include "flic/flic_locate.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "devices/file_reading.h"
#include "flic/animation_offset.h"
#include "flic/flic_header.h"
#include "platform/dos.h"

namespace {

// A program image is far smaller than this; the slot is searched for in this much of the file.
constexpr uint32_t IMAGE_SEARCH_BYTES = 16u * 1024 * 1024;

bool flic_header_at(int16_t handle, uint32_t offset) {
  uint8_t bytes[FLIC_HEADER_BYTES] = {};
  dos_seek(handle, offset);
  if (read_bytes(handle, bytes, FLIC_HEADER_BYTES) < 0) return false;
  const uint16_t magic = decode_flic_header(bytes).magic;
  return magic == FLI_MAGIC || magic == FLC_MAGIC;
}

std::vector<uint8_t> read_prefix(int16_t handle, uint32_t limit) {
  std::vector<uint8_t> bytes;
  dos_seek(handle, 0);
  while (bytes.size() < limit) {
    const size_t start = bytes.size();
    bytes.resize(start + MAX_READ_PIECE);
    const int32_t got = dos_read(handle, bytes.data() + start, static_cast<uint16_t>(MAX_READ_PIECE));
    bytes.resize(start + static_cast<size_t>(got > 0 ? got : 0));
    if (got <= 0) break;
  }
  return bytes;
}

// The first value behind a copy of the slot's marker that points at a flic header; the marker's
// text may occur elsewhere in an image too, so every copy is tried.
uint32_t packed_offset(int16_t handle, const std::vector<uint8_t>& image) {
  const size_t marker = ANIMATION_OFFSET_MARKER_BYTES;
  const size_t slot = sizeof(AnimationOffsetSlot);
  for (size_t at = 0; at + slot <= image.size(); ++at) {
    if (std::memcmp(image.data() + at, animation_offset_marker(), marker) != 0) continue;
    const uint8_t* value = image.data() + at + offsetof(AnimationOffsetSlot, value);
    const uint32_t offset = value[0] | (value[1] << 8) | (value[2] << 16) | (uint32_t{value[3]} << 24);
    if (offset != 0 && flic_header_at(handle, offset)) return offset;
  }
  return 0;
}

}  // namespace

uint32_t locate_flic(const char* path) {
  int16_t handle = -1;
  if (open_read_only(&handle, path) < 0) return 0;
  uint32_t offset = 0;
  if (!flic_header_at(handle, 0)) offset = packed_offset(handle, read_prefix(handle, IMAGE_SEARCH_BYTES));
  dos_close(handle);
  return offset;
}
