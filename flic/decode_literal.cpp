#include <algorithm>

#include "flic/pixel_decoders.h"
#include "flic/span_from_position.h"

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
