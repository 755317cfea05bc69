#include "tools/encoder/color_chunk.h"

#include <cstring>

#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_layout.h"

namespace {

bool entry_changed(const uint8_t* before, const uint8_t* after, int entry) {
  return before == nullptr || std::memcmp(before + entry * 3, after + entry * 3, 3) != 0;
}

void append_entries(const uint8_t* after, int first, int count, FlicKind kind,
                    std::vector<uint8_t>& out) {
  int shift = kind == FlicKind::FLC ? 2 : 0;
  for (int i = first * 3; i < (first + count) * 3; ++i) {
    append_u8(out, static_cast<uint32_t>(after[i]) << shift);
  }
}

}  // namespace

// Gaps between changed entries are never covered: an unchanged entry costs three bytes inside a
// packet, a new packet only two (skip and count), so every group of consecutive changed entries
// becomes a packet of its own.
bool encode_color_chunk(const uint8_t* before, const uint8_t* after, FlicKind kind,
                        std::vector<uint8_t>& out) {
  out.clear();
  append_u16(out, 0);
  uint32_t packets = 0;
  int entry = 0;
  int position = 0;  // the entry number the player has reached
  while (entry < PALETTE_ENTRIES) {
    if (!entry_changed(before, after, entry)) {
      ++entry;
      continue;
    }
    int end = entry;
    while (end < PALETTE_ENTRIES && entry_changed(before, after, end)) ++end;
    int count = end - entry;
    append_u8(out, static_cast<uint32_t>(entry - position));
    append_u8(out, static_cast<uint32_t>(count & 0xFF));  // 256 is written as 0
    append_entries(after, entry, count, kind, out);
    ++packets;
    position = end;
    entry = end;
  }
  store_u16(out.data(), packets);
  return packets > 0;
}
