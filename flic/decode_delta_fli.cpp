/*
 * Draws a byte-coded delta chunk: a first line and a line count, then that many consecutive lines.
 * There is no line skip, so an unchanged line in between takes a packet count of 0.
 */
#include "devices/spans.h"
#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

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
    // Sizes are in single pixels, and the sign reads the opposite way to decode_byte_run_line:
    // here a negative size repeats one value.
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
  // Signed, so a count above 32767 turns negative and draws no line.
  const int16_t lines = static_cast<int16_t>(take_word(data));
  if (data.exhausted) return;
  int16_t y = add16(reader.origin_y, first_line);
  for (int16_t line = 0; line < lines; ++line) {
    if (!decode_delta_fli_line(data, reader, surface, y)) return;
    y = add16(y, 1);
  }
}
