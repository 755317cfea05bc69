#pragma once
// The pixel chunk decoders. They draw through the span primitives only, so the flic is cut at
// the surface edges there, and they keep no picture of their own: a delta changes only the
// pixels it names. Each stops at the first read that the frame body cannot satisfy.
#include "devices/display_surface.h"
#include "flic/flic_source.h"
#include "flic/read_position.h"

void decode_black(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
void decode_byte_run(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
void decode_delta_fli(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
void decode_delta_flc(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
void decode_literal(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
