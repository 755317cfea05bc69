#include "flic/pixel_decoders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "devices/span_stores.h"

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

// The three coded kinds below are each read by one function, which draws a packet in one of two
// ways. Packets that lie whole on a row of the surface and whole in the data are drawn by an
// inner loop that checks each packet once against the row's width and the data's end and stores
// straight into the row; a packet that fails either check (at an edge of the surface, or where
// the data ends) is drawn through the span primitives, which clip, and the data it lacks ends
// the chunk. Both draw the same pixels; the first is the common case. Each decoder walks its
// chunk with a bare pointer that never passes the end of the data; the cursor, the column and
// the count of packets live in locals, since a store through a byte pointer into a field could
// be taken to change them.

// A count byte of the data as the signed value it codes.
inline int signed_count(uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

// The little-endian word at `at`; the caller has checked that both bytes are there.
inline uint16_t word_at(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// BYTE_RUN: every line of the flic, each a leading byte and then packets: a positive count
// repeats the next byte, a negative one copies that many bytes.
//
// Where every column of the flic lies on the surface, a line rewrites every pixel from the
// flic's left edge on, packet after packet, so it is decoded into a buffer with whole 16-byte
// stores that run past each packet's end (the next packet overwrites the excess), and the part
// decoded copied to the row at once. Runs of a few pixels each are the common case, and there
// the branches that fit the stores to each length are mispredicted so often that they cost more
// than the copy.
constexpr int16_t BUFFERED_LINE_MAX = 1024;
constexpr int STORE_BLOCK = 16;
// Blocks a run stores whatever its count: a branch on the count would be mispredicted for runs
// near a multiple of the block, and most runs are shorter than this.
constexpr int RUN_BLOCKS = 3;
// A packet starts before the flic's right edge and covers up to 128 pixels, in whole blocks.
constexpr int LINE_BUFFER_BYTES = BUFFERED_LINE_MAX + 128;
static_assert(RUN_BLOCKS * STORE_BLOCK <= 128);

void decode_byte_run(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  const int16_t width = placement.width;
  const int16_t end = add16(placement.origin_x, width);
  const int right = surface.width;
  const bool buffered = width > 0 && width <= BUFFERED_LINE_MAX && placement.origin_x >= 0 &&
                        placement.origin_x + width <= right;
  uint8_t line[LINE_BUFFER_BYTES];
  const uint8_t* at = position_address(data);
  const uint8_t* const stop = data.base + data.length;
  int16_t y = placement.origin_y;
  for (int16_t lines = 0; lines < placement.height; ++lines, y = add16(y, 1)) {
    if (at == stop) return;
    ++at;  // the line's leading byte, which the picture does not need
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    if (buffered && row != nullptr) {
      int decoded = 0;
      while (decoded < width && stop - at >= 2) {
        const int count = signed_count(at[0]);
        if (count >= 0) {
          const uint64_t pattern = at[1] * BYTES_OF_ONE;
          // What lies past the run is overwritten by the next packet or never copied.
          for (int block = 0; block < RUN_BLOCKS * STORE_BLOCK; block += STORE_BLOCK) {
            store_16(line + decoded + block, pattern);
          }
          for (int block = RUN_BLOCKS * STORE_BLOCK; block < count; block += STORE_BLOCK) {
            store_16(line + decoded + block, pattern);
          }
          at += 2;
          decoded += count;
        } else {
          const int length = -count;
          const int source_bytes = static_cast<int>(stop - at) - 1;
          if (source_bytes < length) break;
          if (source_bytes >= length + STORE_BLOCK) {
            for (int block = 0; block < length; block += STORE_BLOCK) {
              std::memcpy(line + decoded + block, at + 1 + block, STORE_BLOCK);
            }
          } else {
            copy_bytes(line + decoded, at + 1, static_cast<uint32_t>(length));
          }
          at += 1 + length;
          decoded += length;
        }
      }
      const int visible = std::min(decoded, right - placement.origin_x);
      std::memcpy(row + placement.origin_x, line, static_cast<size_t>(visible));
      x = add16(placement.origin_x, decoded);
    }
    while (x < end) {
      if (row != nullptr && x >= 0) {
        int column = x;
        while (column < end && stop - at >= 2) {
          const int count = signed_count(at[0]);
          if (count >= 0) {
            if (column + count > right) break;
            fill_bytes(row + column, at[1], static_cast<uint32_t>(count));
            at += 2;
            column += count;
          } else {
            const int length = -count;
            if (column + length > right || stop - at - 1 < length) break;
            copy_bytes(row + column, at + 1, static_cast<uint32_t>(length));
            at += 1 + length;
            column += length;
          }
        }
        x = static_cast<int16_t>(column);
        if (x >= end) break;
      }
      // A packet at an edge.
      if (at == stop) return;
      const int count = signed_count(*at++);
      if (count >= 0) {
        if (at == stop) return;
        fill_span(surface, x, y, *at++, static_cast<int16_t>(count));
        x = add16(x, count);
      } else {
        const int length = -count;
        const auto present = static_cast<int16_t>(std::min<ptrdiff_t>(length, stop - at));
        copy_span(surface, x, y, at, present);
        if (present < length) return;
        at += length;
        x = add16(x, length);
      }
    }
  }
}

// DELTA_FLI: the first line and the count of lines that change, each line a count of packets:
// a column skip, then a positive count of bytes to copy or a negative one of a byte to repeat.

void decode_delta_fli(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  const uint16_t first_line = take_word(data);
  const int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted) return;
  const int right = surface.width;
  const uint8_t* at = position_address(data);
  const uint8_t* const stop = data.base + data.length;
  int16_t y = add16(placement.origin_y, first_line);
  for (int16_t line = 0; line < lines; ++line, y = add16(y, 1)) {
    if (at == stop) return;
    uint32_t packets = *at++;
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    while (packets > 0) {
      // A skip never moves left, so once a packet starts on the row every later one does.
      if (row != nullptr && x >= 0) {
        int column = x;
        for (; packets > 0 && stop - at >= 2; --packets) {
          const int start = column + at[0];
          const int size = signed_count(at[1]);
          if (size >= 0) {
            if (start + size > right || stop - at - 2 < size) break;
            copy_bytes(row + start, at + 2, static_cast<uint32_t>(size));
            at += 2 + size;
            column = start + size;
          } else {
            if (start - size > right || stop - at < 3) break;
            fill_bytes(row + start, at[2], static_cast<uint32_t>(-size));
            at += 3;
            column = start - size;
          }
        }
        x = static_cast<int16_t>(column);
        if (packets == 0) break;
      }
      // A packet at an edge.
      if (stop - at < 2) return;
      x = add16(x, at[0]);
      const int size = signed_count(at[1]);
      at += 2;
      if (size >= 0) {
        const auto present = static_cast<int16_t>(std::min<ptrdiff_t>(size, stop - at));
        if (size > 0) copy_span(surface, x, y, at, present);
        if (present < size) return;
        at += size;
        x = add16(x, size);
      } else {
        if (at == stop) return;
        fill_span(surface, x, y, *at++, static_cast<int16_t>(-size));
        x = add16(x, -size);
      }
      --packets;
    }
  }
}

// DELTA_FLC: a count of coded lines, each opcode words (line skips, a last-column pixel) and
// then packets of pixel pairs: a column skip, then pairs to copy or one pair to repeat.

void decode_delta_flc(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface) {
  int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted || lines < 1) return;
  const int right = surface.width;
  const uint8_t* at = position_address(data);
  const uint8_t* const stop = data.base + data.length;
  int16_t y = placement.origin_y;
  for (; lines > 0; --lines, y = add16(y, 1)) {
    // Opcode words up to the line's packet count, moving y over skipped lines and drawing a
    // last-column pixel on the way.
    uint32_t packets = 0;
    for (;;) {
      if (stop - at < 2) return;
      const uint16_t word = word_at(at);
      at += 2;
      const uint16_t kind = word & OPCODE_KIND_MASK;
      if (kind == OPCODE_LINE_SKIP) {
        y = add16(y, -static_cast<int16_t>(word));  // the word is minus the rows to skip
        continue;
      }
      if (kind == OPCODE_LAST_PIXEL) {
        put_pixel(surface, add16(placement.origin_x, placement.width - 1), y, word & 0xFF);
        if (stop - at < 2) return;
        packets = word_at(at);  // whatever its top bits say
        at += 2;
      } else {
        packets = word;
      }
      break;
    }
    uint8_t* const row = surface_row(surface, y);
    int16_t x = placement.origin_x;
    while (packets > 0) {
      // As for DELTA_FLI, from a column on the row on.
      if (row != nullptr && x >= 0) {
        int column = x;
        for (; packets > 0 && stop - at >= 2; --packets) {
          const int start = column + at[0];
          const int count = signed_count(at[1]);
          if (count >= 0) {
            if (start + 2 * count > right || stop - at - 2 < 2 * count) break;
            copy_bytes(row + start, at + 2, static_cast<uint32_t>(2 * count));
            at += 2 + 2 * count;
            column = start + 2 * count;
          } else {
            if (start - 2 * count > right || stop - at < 4) break;
            fill_pairs(row + start, word_at(at + 2), static_cast<uint32_t>(-2 * count));
            at += 4;
            column = start - 2 * count;
          }
        }
        x = static_cast<int16_t>(column);
        if (packets == 0) break;
      }
      // A packet at an edge.
      if (stop - at < 2) return;
      x = add16(x, at[0]);
      const int count = signed_count(at[1]);
      at += 2;
      if (count >= 0) {
        const int length = 2 * count;
        const auto present = static_cast<int16_t>(std::min<ptrdiff_t>(length, stop - at));
        if (length > 0) copy_span(surface, x, y, at, present);
        if (present < length) return;
        at += length;
        x = add16(x, length);
      } else {
        if (stop - at < 2) return;
        fill_span_pairs(surface, x, y, word_at(at), static_cast<int16_t>(-count));
        at += 2;
        x = add16(x, 2 * -count);
      }
      --packets;
    }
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
