#include "devices/spans.h"
#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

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
