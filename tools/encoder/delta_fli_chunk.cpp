/*
 * Encodes the difference between two pictures as a first row, a row count and then packets for the
 * rows in that span. encode_delta_fli trims unchanged rows at the top and bottom, and code_fli_row
 * codes a changed row through the shared line coder, using the buffers in `scratch`. The result is
 * valid only when true is returned; on false `out` may be partly filled.
 */
#include "tools/encoder/byte_order.h"
#include "tools/encoder/pixel_chunks.h"

namespace {

constexpr PacketCosts DELTA_FLI_COSTS = {1, 2, 127, 3, 128, true};
// A row's packet count is stored in one byte.
constexpr size_t MAX_LINE_PACKETS = 255;

// Marks the pixels that may be passed over. With `contiguous`, only those before the first and
// after the last changed pixel may, so the row needs few packets however scattered its changes.
void mark_skippable(const uint8_t* before, const uint8_t* after, int width, bool contiguous,
                    std::vector<uint8_t>& skippable) {
  skippable.assign(static_cast<size_t>(width), 0);
  int first = width;
  int last = -1;
  for (int x = 0; x < width; ++x) {
    bool same = before[x] == after[x];
    skippable[static_cast<size_t>(x)] = same ? 1 : 0;
    if (!same) {
      if (first == width) first = x;
      last = x;
    }
  }
  if (!contiguous) return;
  // With changes at 2 and 5 in a row of 8, only pixels 0, 1, 6 and 7 stay skippable. In an
  // unchanged row `first` is the width and `last` is -1, so nothing is cleared.
  for (int x = first; x <= last; ++x) skippable[static_cast<size_t>(x)] = 0;
}

bool code_fli_row(const PictureChange& change, int y, PixelScratch& scratch,
                  std::vector<uint8_t>& out) {
  size_t at = static_cast<size_t>(y) * static_cast<size_t>(change.width);
  const uint8_t* before = change.before + at;
  const uint8_t* after = change.after + at;
  // The second try runs only when the free choice of skips needed more than 255 packets.
  for (bool contiguous : {false, true}) {
    mark_skippable(before, after, change.width, contiguous, scratch.skippable);
    code_line(after, scratch.skippable.data(), change.width, DELTA_FLI_COSTS, scratch.line,
              scratch.packets);
    if (scratch.packets.size() <= MAX_LINE_PACKETS) {
      append_u8(out, static_cast<uint32_t>(scratch.packets.size()));
      append_skip_packets(after, scratch.packets, 1, out);
      return true;
    }
  }
  return false;
}

}  // namespace

bool encode_delta_fli(const PictureChange& change, PixelScratch& scratch,
                      std::vector<uint8_t>& out) {
  out.clear();
  if (change.before == nullptr) return false;
  int first = 0;
  while (first < change.height && !row_changed(change, first)) ++first;
  if (first == change.height) return false;
  // The search upwards needs no bound, because row `first` is known to have changed.
  int last = change.height - 1;
  while (!row_changed(change, last)) --last;
  append_u16(out, static_cast<uint32_t>(first));
  append_u16(out, static_cast<uint32_t>(last - first + 1));
  for (int y = first; y <= last; ++y) {
    if (!row_changed(change, y)) {
      // Unchanged rows inside the span still need their packet count, here 0, to keep the later
      // rows in place.
      append_u8(out, 0);
    } else if (!code_fli_row(change, y, scratch, out)) {
      return false;
    }
  }
  return true;
}
