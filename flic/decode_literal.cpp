#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

void decode_literal(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  for (int16_t r = 0; r < reader.header.height; ++r) {
    // Each row takes the full width from the data, also where the surface cuts it.
    copy_span_from(surface, reader.origin_x, add16(reader.origin_y, r), data, reader.header.width);
    if (data.exhausted) return;
  }
}
