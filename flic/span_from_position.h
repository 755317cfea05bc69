#pragma once
// Literal runs drawn straight out of the frame body.
#include <cstdint>

#include "devices/display_surface.h"
#include "flic/read_position.h"

// Draws `count` bytes from the position as a span at (x, y) and steps over them. Only the bytes
// that the body still holds are drawn; a run cut short exhausts the position. A count of 0 or
// less draws and reads nothing.
void copy_span_from(const DisplaySurface& surface, int16_t x, int16_t y, ReadPosition& data,
                    int16_t count);

// Coordinates are 16-bit and wrap like every position of the flic.
inline int16_t add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }
