/*
 * Draws a literal run clipped to the bytes the frame body still holds.
 */
#include "flic/span_from_position.h"

#include <algorithm>

#include "devices/spans.h"

void copy_span_from(const DisplaySurface& surface, int16_t x, int16_t y, ReadPosition& data,
                    int16_t count) {
  if (count <= 0) return;
  const uint32_t wanted = static_cast<uint32_t>(count);
  const uint32_t present = std::min(wanted, bytes_left(data));
  copy_span(surface, x, y, position_address(data), static_cast<int16_t>(present));
  // Steps by the full count: 10 even when only 4 were present.
  advance(data, wanted);
}
