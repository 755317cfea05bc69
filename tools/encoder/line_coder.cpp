/*
 * Finds a cheap cut of a row by dynamic programming: for each position and state it keeps the
 * lowest cost offered, with the open length and the step that led there. code_line fills these
 * tables in LineCoderScratch from left to right, trace_back reads the packets off them from the
 * right end, and place_skips puts them in row order with their skip bytes. append_skip_packets is
 * a separate last step that turns the packets into bytes.
 */
#include "tools/encoder/line_coder.h"

#include "tools/encoder/byte_order.h"

#include <cstring>

namespace {

// The three states of a position: between packets (a gap of passed-over pixels may be open),
// inside a literal packet, inside a run packet.
enum State : int { GAP = 0, LIT = 1, RUN = 2 };
// The step that reached a state, kept so that trace_back can undo it.
enum From : uint8_t { FROM_NONE, FROM_START, FROM_SKIP, FROM_EXTEND, FROM_END_LIT, FROM_END_RUN };

constexpr int MAX_SKIP = 255;
// A bridge is two bytes: its skip byte and a zero count.
constexpr int BRIDGE_COST = 2;

// Position i means that the pixels before i are dealt with, so a row needs width + 1 entries, the
// last one being its end.
void prepare(LineCoderScratch& s, int width) {
  for (int k = 0; k < 3; ++k) {
    s.cost[k].assign(static_cast<size_t>(width) + 1, LINE_IMPOSSIBLE);
    s.length[k].assign(static_cast<size_t>(width) + 1, 0);
    s.from[k].assign(static_cast<size_t>(width) + 1, FROM_NONE);
  }
}

// Offers (cost, length) for state k at position i; keeps the cheaper, on a tie the shorter.
void offer(LineCoderScratch& s, int k, int i, int32_t cost, int32_t length, uint8_t from) {
  size_t at = static_cast<size_t>(i);
  // The shorter length wins a tie because it leaves more room before a packet is full or a gap
  // needs another bridge.
  if (cost < s.cost[k][at] || (cost == s.cost[k][at] && length < s.length[k][at])) {
    s.cost[k][at] = cost;
    s.length[k][at] = length;
    s.from[k][at] = from;
  }
}

// Ending a packet costs nothing and opens a gap of length 0. When a literal and a run cost the
// same, the literal stays, as the second offer is no shorter.
void close_packets_at(LineCoderScratch& s, int i) {
  size_t at = static_cast<size_t>(i);
  int32_t lit = s.cost[LIT][at];
  int32_t run = s.cost[RUN][at];
  if (lit != LINE_IMPOSSIBLE) offer(s, GAP, i, lit, 0, FROM_END_LIT);
  if (run != LINE_IMPOSSIBLE && run <= lit) offer(s, GAP, i, run, 0, FROM_END_RUN);
}

void step_from_gap(LineCoderScratch& s, const uint8_t* skippable, int i, int width,
                   const PacketCosts& c) {
  size_t at = static_cast<size_t>(i);
  int32_t cost = s.cost[GAP][at];
  if (cost == LINE_IMPOSSIBLE) return;
  if (c.skips && skippable != nullptr && i < width && skippable[i] != 0) {
    int32_t gap = s.length[GAP][at] + 1;
    int32_t extra = 0;
    // The 256th passed-over pixel needs a bridge: the gap drops from 256 to 1 and the cost rises
    // by 2, which matches what place_skips does later.
    if (gap > MAX_SKIP) {
      gap -= MAX_SKIP;
      extra = BRIDGE_COST;
    }
    offer(s, GAP, i + 1, cost + extra, gap, FROM_SKIP);
  }
  if (i + c.unit <= width) {
    // A literal pays its header and first unit here, a run its whole price. Neither adds anything
    // for a skip byte, so these costs must already include it.
    offer(s, LIT, i + c.unit, cost + c.literal_header + c.unit, 1, FROM_START);
    offer(s, RUN, i + c.unit, cost + c.run_cost, 1, FROM_START);
  }
}

void step_inside(LineCoderScratch& s, const uint8_t* row, int i, int width, const PacketCosts& c) {
  if (i + c.unit > width) return;
  size_t at = static_cast<size_t>(i);
  if (s.cost[LIT][at] != LINE_IMPOSSIBLE && s.length[LIT][at] < c.literal_max) {
    offer(s, LIT, i + c.unit, s.cost[LIT][at] + c.unit, s.length[LIT][at] + 1, FROM_EXTEND);
  }
  // Extending a run is free, but the next unit must equal the one before it. A reachable RUN state
  // lies at least one unit into the row, so looking back stays inside it.
  if (s.cost[RUN][at] != LINE_IMPOSSIBLE && s.length[RUN][at] < c.run_max &&
      std::memcmp(row + i, row + i - c.unit, static_cast<size_t>(c.unit)) == 0) {
    offer(s, RUN, i + c.unit, s.cost[RUN][at], s.length[RUN][at] + 1, FROM_EXTEND);
  }
}

// Needs a reachable GAP state at width. Packets come out last first, which place_skips reverses.
void trace_back(const LineCoderScratch& s, int width, const PacketCosts& c,
                std::vector<LinePacket>& packets) {
  int i = width;
  int state = GAP;
  int packet_end = 0;
  for (;;) {
    uint8_t from = s.from[state][static_cast<size_t>(i)];
    if (state == GAP) {
      if (from == FROM_NONE) break;
      if (from == FROM_SKIP) {
        --i;
        continue;
      }
      state = from == FROM_END_LIT ? LIT : RUN;
      // Remembered until the walk reaches the packet's start: with 2-pixel units, an end at 10 and
      // a start at 4 give 3 units.
      packet_end = i;
      continue;
    }
    i -= c.unit;
    if (from == FROM_START) {
      LinePacket p;
      p.kind = state == LIT ? PacketKind::LITERAL : PacketKind::RUN;
      p.start = i;
      p.units = (packet_end - i) / c.unit;
      packets.push_back(p);
      state = GAP;
    }
  }
}

// Turns the packet starts into skip bytes, putting bridges in front of gaps longer than a byte.
void place_skips(const PacketCosts& c, std::vector<LinePacket>& packets) {
  std::vector<LinePacket> placed;
  placed.reserve(packets.size());
  int cursor = 0;
  for (size_t k = packets.size(); k > 0; --k) {
    LinePacket p = packets[k - 1];
    int gap = p.start - cursor;
    // A first packet at pixel 600 gets bridges ending at 255 and 510, then a skip of 90. A gap of
    // exactly 255 needs no bridge.
    while (gap > MAX_SKIP) {
      LinePacket bridge;
      bridge.kind = PacketKind::BRIDGE;
      bridge.skip = MAX_SKIP;
      bridge.start = cursor + MAX_SKIP;
      placed.push_back(bridge);
      cursor += MAX_SKIP;
      gap -= MAX_SKIP;
    }
    p.skip = static_cast<uint8_t>(gap);
    placed.push_back(p);
    cursor = p.start + p.units * c.unit;
  }
  packets.swap(placed);
}

// The search charges a bridge for a long gap at the end of the row too, where none is written, so
// the true size is counted from the packets themselves.
int32_t packet_bytes(const PacketCosts& c, const std::vector<LinePacket>& packets) {
  int32_t total = 0;
  for (const LinePacket& p : packets) {
    if (p.kind == PacketKind::BRIDGE) total += BRIDGE_COST;
    if (p.kind == PacketKind::LITERAL) total += c.literal_header + p.units * c.unit;
    if (p.kind == PacketKind::RUN) total += c.run_cost;
  }
  return total;
}

}  // namespace

int32_t code_line(const uint8_t* row, const uint8_t* skippable, int width, const PacketCosts& costs,
                  LineCoderScratch& scratch, std::vector<LinePacket>& packets) {
  packets.clear();
  prepare(scratch, width);
  offer(scratch, GAP, 0, 0, 0, FROM_NONE);
  // Packets are closed first because that changes the GAP state at i itself, which step_from_gap
  // reads next. Other offers go to later positions, so one pass is enough.
  for (int i = 0; i <= width; ++i) {
    close_packets_at(scratch, i);
    step_from_gap(scratch, skippable, i, width, costs);
    step_inside(scratch, row, i, width, costs);
  }
  if (scratch.cost[GAP][static_cast<size_t>(width)] == LINE_IMPOSSIBLE) return LINE_IMPOSSIBLE;
  trace_back(scratch, width, costs, packets);
  place_skips(costs, packets);
  return packet_bytes(costs, packets);
}

void append_skip_packets(const uint8_t* row, const std::vector<LinePacket>& packets, int unit,
                         std::vector<uint8_t>& out) {
  for (const LinePacket& p : packets) {
    append_u8(out, p.skip);
    if (p.kind == PacketKind::BRIDGE) {
      append_u8(out, 0);
    } else if (p.kind == PacketKind::RUN) {
      // The count is negative as a signed byte: a run of 3 units is stored as 253, which is -3,
      // followed by a single unit.
      append_u8(out, static_cast<uint32_t>(256 - p.units));
      out.insert(out.end(), row + p.start, row + p.start + unit);
    } else {
      append_u8(out, static_cast<uint32_t>(p.units));
      out.insert(out.end(), row + p.start, row + p.start + unit * p.units);
    }
  }
}
