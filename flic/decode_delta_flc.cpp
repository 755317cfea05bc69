/*
 * Draws a word-coded delta chunk over the picture already on the surface. For each coded line,
 * opcode words first settle y and the packet count, then the packets draw from the flic's left
 * edge. The helpers share one read position by reference, so each goes on where the last stopped,
 * and a false from either ends the chunk with what is drawn so far left in place.
 */
#include "devices/spans.h"
#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

constexpr uint16_t OPCODE_KIND_MASK = 0xC000;
constexpr uint16_t OPCODE_LINE_SKIP = 0xC000;
constexpr uint16_t OPCODE_LAST_PIXEL = 0x8000;

// Reads opcode words up to the line's packet count, moving y over skipped lines and drawing a
// last-column pixel on the way. False when the data ran out.
static bool read_line_opcodes(ReadPosition& data, const FlicReader& reader,
                              const DisplaySurface& surface, int16_t& y, uint16_t& packets) {
  for (;;) {
    const uint16_t word = take_word(data);
    if (data.exhausted) return false;
    const uint16_t kind = word & OPCODE_KIND_MASK;
    if (kind == OPCODE_LINE_SKIP) {
      // 0xFFFE is -2 as a signed word, so y moves down 2 rows. The loop then goes on, so a skip
      // uses up none of the chunk's line count.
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
    // The skip is in single pixels, while the count after it is in pairs: 3 copies 6 bytes, -3
    // repeats one pair over 6 pixels.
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
