#pragma once
// The span primitives: the only way the flic decoders reach pixels, and the one place where
// drawing is cut at the surface edges.
#include <cstdint>

#include "devices/display_surface.h"

// Copies `count` bytes from `source` to the span at (x, y). Pixels cut off at the left edge take
// their source bytes with them, so every pixel that is drawn keeps its position.
void copy_span(const DisplaySurface& surface, int16_t x, int16_t y, const uint8_t* source,
               int16_t count);
// Sets `count` pixels from (x, y) to the low byte of `value`.
void fill_span(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value, int16_t count);
// Sets 2 x `pairs` pixels from (x, y) alternately to the low and the high byte of `pair`,
// starting with the low byte at x; clipping removes pixels and never shifts the pattern.
void fill_span_pairs(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t pair,
                     int16_t pairs);
// Sets one pixel to the low byte of `value` when (x, y) is on the surface.
void put_pixel(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value);
