#include "flic/pixel_decoders.h"

#include <algorithm>
#include <cstring>

// The opcode words of DELTA_FLC by their top two bits; 00 is a packet count.
constexpr uint16_t OPCODE_KIND_MASK = 0xC000;
constexpr uint16_t OPCODE_LINE_SKIP = 0xC000;
constexpr uint16_t OPCODE_LAST_PIXEL = 0x8000;

void copy_span_from(const DisplaySurface& surface, int16_t x, int16_t y, ReadPosition& data,
                    int16_t count) {
  if (count <= 0) return;
  const uint32_t wanted = static_cast<uint32_t>(count);
  const uint32_t present = std::min(wanted, bytes_left(data));
  copy_span(surface, x, y, position_address(data), static_cast<int16_t>(present));
  advance(data, wanted);
}

// BLACK: the flic's rectangle cleared to index 0; the chunk carries no data.

void decode_black(ReadPosition, const FlicPlacement& placement, const DisplaySurface& surface) {
  const int16_t width = placement.width;
  // A flic without columns has no rectangle to clear: an odd negative width names no last
  // column either.
  if (width <= 0) return;
  // Only rows on the surface can change, and a row of the flic never wraps onto the surface
  // (origin and row are both at most 32767), so the rows above and below are passed over: a
  // chunk of six bytes must not cost 32767 rows of clipping.
  const int first = std::max(0, -static_cast<int>(placement.origin_y));
  const int end = std::min(static_cast<int>(placement.height),
                           static_cast<int>(surface_height(surface)) - placement.origin_y);
  for (int r = first; r < end; ++r) {
    const int16_t y = add16(placement.origin_y, r);
    fill_span_pairs(surface, placement.origin_x, y, 0, static_cast<int16_t>(width / 2));
    if (width % 2 != 0) put_pixel(surface, add16(placement.origin_x, width - 1), y, 0);
  }
}

// The three coded kinds below draw in two ways. Packets that lie whole on a row of the surface
// and whole in the data are drawn by a loop that checks each packet once against the row's width
// and the data's end and stores straight into the row; a packet that fails either check (at an
// edge of the surface, or where the data ends) goes through the span primitives, which clip,
// read within the data and stop at its end. Both draw the same pixels; the first is the common
// case. Each decoder walks its chunk with a bare pointer, which it hands back to the read
// position only around a packet of the second kind.

struct Cursor {
  const uint8_t* at;    // the next byte of the chunk
  const uint8_t* stop;  // the end of its data
};

inline Cursor cursor_at(const ReadPosition& data) {
  return Cursor{position_address(data), data.base + data.length};
}

inline uint32_t bytes_left(const Cursor& cursor) {
  return static_cast<uint32_t>(cursor.stop - cursor.at);
}

// A count byte of the data as the signed value it codes.
inline int signed_count(uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

// The read position at the cursor, for the primitives' path.
inline ReadPosition position_at(const ReadPosition& data, const Cursor& cursor) {
  ReadPosition at = data;
  at.offset = static_cast<uint32_t>(cursor.at - data.base);
  return at;
}

// BYTE_RUN: every line of the flic, each a leading byte and then packets: a positive count
// repeats the next byte, a negative one copies that many bytes.

// One packet through the primitives. False when the data ran out.
static bool byte_run_packet(ReadPosition& data, const DisplaySurface& surface, int16_t& x,
                            int16_t y) {
  const int8_t count = take_signed_byte(data);
  if (data.exhausted) return false;
  if (count >= 0) {
    const uint8_t value = take_byte(data);
    if (data.exhausted) return false;
    fill_span(surface, x, y, value, count);
    x = add16(x, count);
    return true;
  }
  const auto length = static_cast<int16_t>(-count);
  copy_span_from(surface, x, y, data, length);
  x = add16(x, length);
  return !data.exhausted;
}

// Packets on `row` from column x on, until x reaches `end` or a packet needs the primitives.
static void byte_run_packets_on_row(Cursor& c, uint8_t* row, int right, int16_t end, int& x) {
  while (x < end && bytes_left(c) >= 2) {
    const int count = signed_count(c.at[0]);
    if (count >= 0) {
      if (x + count > right) return;
      fill_bytes(row + x, c.at[1], static_cast<uint32_t>(count));
      c.at += 2;
      x += count;
    } else {
      const auto length = static_cast<uint32_t>(-count);
      if (x + static_cast<int>(length) > right || bytes_left(c) - 1 < length) return;
      copy_bytes(row + x, c.at + 1, length);
      c.at += 1 + length;
      x += static_cast<int>(length);
    }
  }
}

// A BYTE_RUN line rewrites every pixel from the flic's left edge on, packet after packet, so it
// can be decoded into a buffer with whole 16-byte stores that run past each packet's end (the
// next packet overwrites the excess), and the part decoded copied to the row at once. Runs of a
// few pixels each are the common case, and there the branches that fit the stores to each length
// are mispredicted so often that they cost more than the copy.
constexpr int16_t BUFFERED_LINE_MAX = 1024;
constexpr int STORE_BLOCK = 16;
// Blocks a run stores whatever its count: a branch on the count would be mispredicted for runs
// near a multiple of the block, and most runs are shorter than this.
constexpr int RUN_BLOCKS = 3;
// A packet starts before the flic's right edge and covers up to 128 pixels, in whole blocks.
constexpr int LINE_BUFFER_BYTES = BUFFERED_LINE_MAX + 128;
static_assert(RUN_BLOCKS * STORE_BLOCK <= 128);

static void store_block(uint8_t* target, uint64_t pattern) { store_16(target, pattern); }

// The cursor lives in a local while the stores run, as in the delta loops below.
static int byte_run_packets_buffered(Cursor& cursor, uint8_t* line, int16_t width) {
  const uint8_t* at = cursor.at;
  const uint8_t* const stop = cursor.stop;
  int x = 0;
  while (x < width && stop - at >= 2) {
    const int count = signed_count(at[0]);
    if (count >= 0) {
      const uint64_t pattern = at[1] * BYTES_OF_ONE;
      // What lies past the run is overwritten by the next packet or never copied.
      for (int block = 0; block < RUN_BLOCKS * STORE_BLOCK; block += STORE_BLOCK) {
        store_block(line + x + block, pattern);
      }
      for (int block = RUN_BLOCKS * STORE_BLOCK; block < count; block += STORE_BLOCK) {
        store_block(line + x + block, pattern);
      }
      at += 2;
      x += count;
    } else {
      const int length = -count;
      const int source_bytes = static_cast<int>(stop - at) - 1;
      if (source_bytes < length) break;
      if (source_bytes >= length + STORE_BLOCK) {
        for (int block = 0; block < length; block += STORE_BLOCK) {
          std::memcpy(line + x + block, at + 1 + block, STORE_BLOCK);
        }
      } else {
        copy_bytes(line + x, at + 1, static_cast<uint32_t>(length));
      }
      at += 1 + length;
      x += length;
    }
  }
  cursor.at = at;
  return x;
}

void decode_byte_run(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  const int16_t width = placement.width;
  const int16_t end = add16(placement.origin_x, width);
  // Where every column of the flic lies on the surface, lines on the surface go through the
  // buffer.
  const bool buffered = width > 0 && width <= BUFFERED_LINE_MAX && placement.origin_x >= 0 &&
                        placement.origin_x + width <= surface.width;
  uint8_t line[LINE_BUFFER_BYTES];
  Cursor c = cursor_at(data);
  int16_t y = placement.origin_y;
  for (int16_t lines = 0; lines < placement.height; ++lines) {
    if (c.at == c.stop) return;  // the line's leading byte, which the picture does not need
    ++c.at;
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    if (buffered && row != nullptr) {
      const int decoded = byte_run_packets_buffered(c, line, width);
      const int visible = std::min(decoded, surface.width - placement.origin_x);
      std::memcpy(row + placement.origin_x, line, static_cast<size_t>(visible));
      x = add16(placement.origin_x, decoded);
    }
    while (x < end) {
      if (row != nullptr && x >= 0) {
        int row_x = x;
        byte_run_packets_on_row(c, row, surface.width, end, row_x);
        x = static_cast<int16_t>(row_x);
        if (x >= end) break;
      }
      ReadPosition at = position_at(data, c);
      if (!byte_run_packet(at, surface, x, y)) return;
      c = cursor_at(at);
    }
    y = add16(y, 1);
  }
}

// DELTA_FLI: the first line and the count of lines that change, each line a count of packets:
// a column skip, then a positive count of bytes to copy or a negative one of a byte to repeat.

static bool delta_fli_packet(ReadPosition& data, const DisplaySurface& surface, int16_t& x,
                             int16_t y) {
  x = add16(x, take_byte(data));
  const int8_t size = take_signed_byte(data);
  if (data.exhausted) return false;
  if (size >= 0) {
    copy_span_from(surface, x, y, data, size);
    x = add16(x, size);
    return !data.exhausted;
  }
  const uint8_t value = take_byte(data);
  if (data.exhausted) return false;
  fill_span(surface, x, y, value, static_cast<int16_t>(-size));
  x = add16(x, -size);
  return true;
}

// Packets on `row` from column x (not negative) on; a skip never moves left, so no packet
// starts left of the row. The cursor, the column and the count live in locals while the stores
// run, since a store through a byte pointer could otherwise be taken to change them.
static void delta_fli_packets_on_row(Cursor& cursor, uint8_t* row, int right, int& column,
                                     uint32_t& packets_left) {
  const uint8_t* at = cursor.at;
  const uint8_t* const stop = cursor.stop;
  int x = column;
  uint32_t packets = packets_left;
  for (; packets > 0 && stop - at >= 2; --packets) {
    const int start = x + at[0];
    const int size = signed_count(at[1]);
    if (size >= 0) {
      const auto length = static_cast<uint32_t>(size);
      if (start + size > right || static_cast<uint32_t>(stop - at) - 2 < length) break;
      copy_bytes(row + start, at + 2, length);
      at += 2 + length;
      x = start + size;
    } else {
      if (start - size > right || stop - at < 3) break;
      fill_bytes(row + start, at[2], static_cast<uint32_t>(-size));
      at += 3;
      x = start - size;
    }
  }
  cursor.at = at;
  column = x;
  packets_left = packets;
}

void decode_delta_fli(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  const uint16_t first_line = take_word(data);
  const int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted) return;
  Cursor c = cursor_at(data);
  int16_t y = add16(placement.origin_y, first_line);
  for (int16_t line = 0; line < lines; ++line) {
    if (c.at == c.stop) return;
    uint32_t packets = *c.at++;
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    while (packets > 0) {
      if (row != nullptr && x >= 0) {
        int row_x = x;
        delta_fli_packets_on_row(c, row, surface.width, row_x, packets);
        x = static_cast<int16_t>(row_x);
        if (packets == 0) break;
      }
      ReadPosition at = position_at(data, c);
      if (!delta_fli_packet(at, surface, x, y)) return;
      c = cursor_at(at);
      --packets;
    }
    y = add16(y, 1);
  }
}

// DELTA_FLC: a count of coded lines, each opcode words (line skips, a last-column pixel) and
// then packets of pixel pairs: a column skip, then pairs to copy or one pair to repeat.

// Reads opcode words up to the line's packet count, moving y over skipped lines and drawing a
// last-column pixel on the way. False when the data ran out.
static bool read_line_opcodes(ReadPosition& data, const FlicPlacement& placement,
                              const DisplaySurface& surface, int16_t& y, uint16_t& packets) {
  for (;;) {
    const uint16_t word = take_word(data);
    if (data.exhausted) return false;
    const uint16_t kind = word & OPCODE_KIND_MASK;
    if (kind == OPCODE_LINE_SKIP) {
      y = add16(y, -static_cast<int16_t>(word));  // the word is minus the rows to skip
      continue;
    }
    if (kind == OPCODE_LAST_PIXEL) {
      const int16_t last_x = add16(placement.origin_x, placement.width - 1);
      put_pixel(surface, last_x, y, word & 0xFF);
      packets = take_word(data);  // whatever its top bits say
      return !data.exhausted;
    }
    packets = word;
    return true;
  }
}

static bool delta_flc_packet(ReadPosition& data, const DisplaySurface& surface, int16_t& x,
                             int16_t y) {
  x = add16(x, take_byte(data));
  const int8_t count = take_signed_byte(data);
  if (data.exhausted) return false;
  if (count >= 0) {
    const auto length = static_cast<int16_t>(2 * count);
    copy_span_from(surface, x, y, data, length);
    x = add16(x, length);
    return !data.exhausted;
  }
  const uint16_t pair = take_word(data);
  if (data.exhausted) return false;
  fill_span_pairs(surface, x, y, pair, static_cast<int16_t>(-count));
  x = add16(x, 2 * -count);
  return true;
}

// As for DELTA_FLI, from column x (not negative) on.
static void delta_flc_packets_on_row(Cursor& cursor, uint8_t* row, int right, int& column,
                                     uint32_t& packets_left) {
  const uint8_t* at = cursor.at;
  const uint8_t* const stop = cursor.stop;
  int x = column;
  uint32_t packets = packets_left;
  for (; packets > 0 && stop - at >= 2; --packets) {
    const int start = x + at[0];
    const int count = signed_count(at[1]);
    if (count >= 0) {
      const auto length = static_cast<uint32_t>(2 * count);
      if (start + 2 * count > right || static_cast<uint32_t>(stop - at) - 2 < length) break;
      copy_bytes(row + start, at + 2, length);
      at += 2 + length;
      x = start + 2 * count;
    } else {
      if (start - 2 * count > right || stop - at < 4) break;
      const auto pair = static_cast<uint16_t>(at[2] | (at[3] << 8));
      fill_pairs(row + start, pair, static_cast<uint32_t>(-2 * count));
      at += 4;
      x = start - 2 * count;
    }
  }
  cursor.at = at;
  column = x;
  packets_left = packets;
}

void decode_delta_flc(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted || lines < 1) return;
  int16_t y = placement.origin_y;
  for (; lines > 0; --lines) {
    uint16_t opcode_packets = 0;
    if (!read_line_opcodes(data, placement, surface, y, opcode_packets)) return;
    uint32_t packets = opcode_packets;
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    Cursor c = cursor_at(data);
    while (packets > 0) {
      if (row != nullptr && x >= 0) {
        int row_x = x;
        delta_flc_packets_on_row(c, row, surface.width, row_x, packets);
        x = static_cast<int16_t>(row_x);
        if (packets == 0) break;
      }
      ReadPosition at = position_at(data, c);
      if (!delta_flc_packet(at, surface, x, y)) return;
      c = cursor_at(at);
      --packets;
    }
    data = position_at(data, c);
    y = add16(y, 1);
  }
}

// LITERAL: the whole picture, row by row, uncompressed.

void decode_literal(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  const int16_t width = placement.width;
  // No columns: nothing to draw and nothing to read, however many rows the header claims.
  if (width <= 0) return;
  // Rows above the surface only move the data on; rows below it cannot change anything (a row
  // of the flic never wraps onto the surface), so the walk covers the visible rows alone.
  const int first = std::max(0, -static_cast<int>(placement.origin_y));
  const int end = std::min(static_cast<int>(placement.height),
                           static_cast<int>(surface_height(surface)) - placement.origin_y);
  if (first >= end) return;
  advance(data, static_cast<uint32_t>(first) * static_cast<uint32_t>(width));
  for (int r = first; r < end && !data.exhausted; ++r) {
    // Each row takes the full width from the data, also where the surface cuts it.
    copy_span_from(surface, placement.origin_x, add16(placement.origin_y, r), data, width);
  }
}
