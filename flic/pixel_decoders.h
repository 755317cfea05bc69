#pragma once
// The pixel chunk decoders: BLACK, BYTE_RUN, DELTA_FLI, DELTA_FLC and LITERAL. They draw through
// the span primitives only, so the flic is cut at the surface edges there, and they keep no
// picture of their own: a delta changes only the pixels it names. Each stops at the first read
// that its data cannot satisfy.
#include <cstdint>

#include "devices/display.h"
#include "flic/placement.h"
#include "flic/read_position.h"

void decode_black(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
void decode_byte_run(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
void decode_delta_fli(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
void decode_delta_flc(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
void decode_literal(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);

// Literal runs drawn straight out of the data: draws `count` bytes from the position as a span
// at (x, y) and steps over them. Only the bytes that the data still holds are drawn; a run cut
// short exhausts the position. A count of 0 or less draws and reads nothing.
void copy_span_from(const DisplaySurface& surface, int16_t x, int16_t y, ReadPosition& data,
                    int16_t count);

// Coordinates are 16-bit and wrap like every position of the flic.
inline int16_t add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }
