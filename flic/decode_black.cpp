#include <algorithm>

#include "devices/spans.h"
#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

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
