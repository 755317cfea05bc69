#include "tools/encoder/byte_order.h"
#include "tools/encoder/pixel_chunks.h"

namespace {

constexpr PacketCosts BYTE_RUN_COSTS = {1, 1, 128, 2, 127, false};

void append_byte_run_packets(const uint8_t* row, const std::vector<LinePacket>& packets,
                             std::vector<uint8_t>& out) {
  for (const LinePacket& p : packets) {
    if (p.kind == PacketKind::RUN) {
      append_u8(out, static_cast<uint32_t>(p.units));
      append_u8(out, row[p.start]);
    } else {
      append_u8(out, static_cast<uint32_t>(256 - p.units));
      out.insert(out.end(), row + p.start, row + p.start + p.units);
    }
  }
}

}  // namespace

bool encode_byte_run(const PictureChange& change, PixelScratch& scratch, std::vector<uint8_t>& out) {
  out.clear();
  for (int y = 0; y < change.height; ++y) {
    const uint8_t* row = change.after + static_cast<size_t>(y) * static_cast<size_t>(change.width);
    code_line(row, nullptr, change.width, BYTE_RUN_COSTS, scratch.line, scratch.packets);
    // The leading byte of a line is not read by the player; it traditionally holds the packet
    // count, which is kept where it fits.
    size_t count = scratch.packets.size();
    append_u8(out, count <= 255 ? static_cast<uint32_t>(count) : 0);
    append_byte_run_packets(row, scratch.packets, out);
  }
  return true;
}

