#include "devices/spans.h"
#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

void decode_black(ReadPosition, const FlicReader& reader, const DisplaySurface& surface) {
  const int16_t width = reader.header.width;
  for (int16_t r = 0; r < reader.header.height; ++r) {
    const int16_t y = add16(reader.origin_y, r);
    fill_span_pairs(surface, reader.origin_x, y, 0, static_cast<int16_t>(width / 2));
    if (width % 2 != 0) put_pixel(surface, add16(reader.origin_x, width - 1), y, 0);
  }
}
