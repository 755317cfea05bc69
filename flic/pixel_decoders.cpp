#include "flic/pixel_decoders.h"

#include <algorithm>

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

void decode_black(ReadPosition, const FlicReader& reader, const DisplaySurface& surface) {
  const int16_t width = reader.header.width;
  // A flic without columns has no rectangle to clear: an odd negative width names no last
  // column either.
  if (width <= 0) return;
  // Only rows on the surface can change, and a row of the flic never wraps onto the surface
  // (origin and row are both at most 32767), so the rows above and below are passed over: a
  // chunk of six bytes must not cost 32767 rows of clipping.
  const int first = std::max(0, -static_cast<int>(reader.origin_y));
  const int end = std::min(static_cast<int>(reader.header.height),
                           static_cast<int>(surface_height(surface)) - reader.origin_y);
  for (int r = first; r < end; ++r) {
    const int16_t y = add16(reader.origin_y, r);
    fill_span_pairs(surface, reader.origin_x, y, 0, static_cast<int16_t>(width / 2));
    if (width % 2 != 0) put_pixel(surface, add16(reader.origin_x, width - 1), y, 0);
  }
}

// BYTE_RUN: every line of the flic, each a leading byte and then packets: a positive count
// repeats the next byte, a negative one copies that many bytes.

// One line: packets until x reaches or passes the flic's right edge. False when the data ran out.
static bool decode_byte_run_line(ReadPosition& data, const FlicReader& reader,
                                 const DisplaySurface& surface, int16_t y) {
  const int16_t end = add16(reader.origin_x, reader.header.width);
  int16_t x = reader.origin_x;
  while (x < end) {
    const int8_t count = take_signed_byte(data);
    if (data.exhausted) return false;
    if (count >= 0) {
      const uint8_t value = take_byte(data);
      if (data.exhausted) return false;
      fill_span(surface, x, y, value, count);
      x = add16(x, count);
    } else {
      const int16_t length = static_cast<int16_t>(-count);
      copy_span_from(surface, x, y, data, length);
      if (data.exhausted) return false;
      x = add16(x, length);
    }
  }
  return true;
}

void decode_byte_run(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  int16_t y = reader.origin_y;
  for (int16_t line = 0; line < reader.header.height; ++line) {
    advance(data, 1);  // the line's leading byte carries nothing the picture needs
    if (data.exhausted) return;
    if (!decode_byte_run_line(data, reader, surface, y)) return;
    y = add16(y, 1);
  }
}

// DELTA_FLI: the first line and the count of lines that change, each line a count of packets:
// a column skip, then a positive count of bytes to copy or a negative one of a byte to repeat.

// One coded line of packets. False when the data ran out.
static bool decode_delta_fli_line(ReadPosition& data, const FlicReader& reader,
                                  const DisplaySurface& surface, int16_t y) {
  int16_t x = reader.origin_x;
  const uint8_t packets = take_byte(data);
  if (data.exhausted) return false;
  for (int packet = 0; packet < packets; ++packet) {
    x = add16(x, take_byte(data));
    const int8_t size = take_signed_byte(data);
    if (data.exhausted) return false;
    if (size >= 0) {
      copy_span_from(surface, x, y, data, size);
      if (data.exhausted) return false;
      x = add16(x, size);
    } else {
      const uint8_t value = take_byte(data);
      if (data.exhausted) return false;
      fill_span(surface, x, y, value, static_cast<int16_t>(-size));
      x = add16(x, -size);
    }
  }
  return true;
}

void decode_delta_fli(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  const uint16_t first_line = take_word(data);
  const int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted) return;
  int16_t y = add16(reader.origin_y, first_line);
  for (int16_t line = 0; line < lines; ++line) {
    if (!decode_delta_fli_line(data, reader, surface, y)) return;
    y = add16(y, 1);
  }
}

// DELTA_FLC: a count of coded lines, each opcode words (line skips, a last-column pixel) and
// then packets of pixel pairs: a column skip, then pairs to copy or one pair to repeat.

// Reads opcode words up to the line's packet count, moving y over skipped lines and drawing a
// last-column pixel on the way. False when the data ran out.
static bool read_line_opcodes(ReadPosition& data, const FlicReader& reader,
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
      const int16_t last_x = add16(reader.origin_x, reader.header.width - 1);
      put_pixel(surface, last_x, y, word & 0xFF);
      packets = take_word(data);  // whatever its top bits say
      return !data.exhausted;
    }
    packets = word;
    return true;
  }
}

static bool decode_delta_flc_packets(ReadPosition& data, const FlicReader& reader,
                                     const DisplaySurface& surface, int16_t y, uint16_t packets) {
  int16_t x = reader.origin_x;
  for (uint32_t packet = 0; packet < packets; ++packet) {
    x = add16(x, take_byte(data));
    const int8_t count = take_signed_byte(data);
    if (data.exhausted) return false;
    if (count >= 0) {
      const int16_t length = static_cast<int16_t>(2 * count);
      copy_span_from(surface, x, y, data, length);
      if (data.exhausted) return false;
      x = add16(x, length);
    } else {
      const uint16_t pair = take_word(data);
      if (data.exhausted) return false;
      fill_span_pairs(surface, x, y, pair, static_cast<int16_t>(-count));
      x = add16(x, 2 * -count);
    }
  }
  return true;
}

void decode_delta_flc(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted || lines < 1) return;
  int16_t y = reader.origin_y;
  for (; lines > 0; --lines) {
    uint16_t packets = 0;
    if (!read_line_opcodes(data, reader, surface, y, packets)) return;
    if (!decode_delta_flc_packets(data, reader, surface, y, packets)) return;
    y = add16(y, 1);
  }
}

// LITERAL: the whole picture, row by row, uncompressed.

void decode_literal(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  const int16_t width = reader.header.width;
  // No columns: nothing to draw and nothing to read, however many rows the header claims.
  if (width <= 0) return;
  // Rows above the surface only move the data on; rows below it cannot change anything (a row
  // of the flic never wraps onto the surface), so the walk covers the visible rows alone.
  const int first = std::max(0, -static_cast<int>(reader.origin_y));
  const int end = std::min(static_cast<int>(reader.header.height),
                           static_cast<int>(surface_height(surface)) - reader.origin_y);
  if (first >= end) return;
  advance(data, static_cast<uint32_t>(first) * static_cast<uint32_t>(width));
  for (int r = first; r < end && !data.exhausted; ++r) {
    // Each row takes the full width from the data, also where the surface cuts it.
    copy_span_from(surface, reader.origin_x, add16(reader.origin_y, r), data, width);
  }
}
