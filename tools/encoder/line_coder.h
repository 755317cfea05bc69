#pragma once
// Cuts one row of pixels into the run and literal packets that the three packet-based pixel
// chunks share, choosing the cut with the fewest bytes.
#include <cstdint>
#include <vector>

// How a chunk kind prices its packets. Lengths count units of `unit` pixels (1: bytes, 2: words).
struct PacketCosts {
  int unit = 1;
  int literal_header = 1;  // bytes of a literal packet besides its pixel bytes
  int literal_max = 128;   // units
  int run_cost = 2;        // bytes of a whole run packet
  int run_max = 127;       // units
  bool skips = false;      // packets start with a skip byte; unchanged pixels may be passed over
};

enum class PacketKind : uint8_t { LITERAL, RUN, BRIDGE };

// BRIDGE: an empty literal packet whose only purpose is to skip 255 pixels, for gaps that one
// skip byte cannot span.
struct LinePacket {
  PacketKind kind = PacketKind::LITERAL;
  uint8_t skip = 0;
  int start = 0;  // first pixel
  int units = 0;
};

struct LineCoderScratch {
  std::vector<int32_t> cost[3];
  std::vector<int32_t> length[3];  // skip pixels for the gap state, units for the others
  std::vector<uint8_t> from[3];
};

constexpr int32_t LINE_IMPOSSIBLE = INT32_MAX;

// Codes pixels [0, width) of `row`. A pixel may be passed over (not covered by a packet) only when
// `skippable` is non-null and skippable[i] is nonzero, which needs costs.skips. Fills `packets` in
// row order and returns the bytes the packets take, or LINE_IMPOSSIBLE when the row cannot be
// covered under these costs (an odd tail of pixels for word packets).
int32_t code_line(const uint8_t* row, const uint8_t* skippable, int width, const PacketCosts& costs,
                  LineCoderScratch& scratch, std::vector<LinePacket>& packets);

// Writes the packets of a delta line the way DELTA_FLI (unit 1) and DELTA_FLC (unit 2) store
// them: skip byte, then a signed count byte, negative for a run of one unit, with the pixels.
void append_skip_packets(const uint8_t* row, const std::vector<LinePacket>& packets, int unit,
                         std::vector<uint8_t>& out);
