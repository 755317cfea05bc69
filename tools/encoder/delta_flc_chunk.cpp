#include "tools/encoder/byte_order.h"
#include "tools/encoder/pixel_chunks.h"

namespace {

constexpr PacketCosts DELTA_FLC_COSTS = {2, 2, 127, 4, 128, true};
constexpr int MAX_LINE_SKIP = 16384;
constexpr uint32_t LAST_PIXEL_OPCODE = 0x8000;
constexpr int32_t OPCODE_BYTES = 2;

void mark_unchanged(const uint8_t* before, const uint8_t* after, int width,
                    std::vector<uint8_t>& skippable) {
  skippable.resize(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) skippable[static_cast<size_t>(x)] = before[x] == after[x] ? 1 : 0;
}

// Line skips: each word moves down at most 16,384 rows.
void append_line_skips(int rows, std::vector<uint8_t>& out) {
  while (rows > 0) {
    int step = rows < MAX_LINE_SKIP ? rows : MAX_LINE_SKIP;
    append_u16(out, static_cast<uint32_t>(0x10000 - step));
    rows -= step;
  }
}

// An odd-width row cannot reach its last pixel with whole words from the left without covering its
// neighbour too; the last-pixel opcode sets it on its own, which is tried whenever that pixel
// changed, against covering it by the packets.
void code_flc_row(const uint8_t* before, const uint8_t* after, int width, PixelScratch& scratch,
                  std::vector<uint8_t>& out) {
  mark_unchanged(before, after, width, scratch.skippable);
  int32_t whole = code_line(after, scratch.skippable.data(), width, DELTA_FLC_COSTS, scratch.line,
                            scratch.packets);
  bool last_changed = (width & 1) != 0 && before[width - 1] != after[width - 1];
  bool use_opcode = false;
  if (last_changed) {
    int32_t rest = code_line(after, scratch.skippable.data(), width - 1, DELTA_FLC_COSTS,
                             scratch.line, scratch.other_packets);
    use_opcode = whole == LINE_IMPOSSIBLE || rest + OPCODE_BYTES <= whole;
  }
  const std::vector<LinePacket>& packets = use_opcode ? scratch.other_packets : scratch.packets;
  if (use_opcode) append_u16(out, LAST_PIXEL_OPCODE | after[width - 1]);
  append_u16(out, static_cast<uint32_t>(packets.size()));
  append_skip_packets(after, packets, 2, out);
}

}  // namespace

bool encode_delta_flc(const PictureChange& change, PixelScratch& scratch,
                      std::vector<uint8_t>& out) {
  out.clear();
  if (change.before == nullptr) return false;
  append_u16(out, 0);
  uint32_t lines = 0;
  int unchanged_rows = 0;
  for (int y = 0; y < change.height; ++y) {
    if (!row_changed(change, y)) {
      ++unchanged_rows;
      continue;
    }
    append_line_skips(unchanged_rows, out);
    unchanged_rows = 0;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(change.width);
    code_flc_row(change.before + at, change.after + at, change.width, scratch, out);
    ++lines;
  }
  if (lines == 0) return false;
  store_u16(out.data(), lines);
  return true;
}
