#pragma once
// Colour chunks: packets of DAC entries, each a skip, a count and that many RGB triples.
#include "devices/display_surface.h"
#include "devices/palette_writers.h"
#include "flic/flic_source.h"
#include "flic/read_position.h"

// Loads the packets of one colour chunk into the DAC through `writer`. A packet cut short by
// the end of the frame body loads its whole triples and ends the chunk.
void walk_color_packets(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface,
                        PaletteWriter writer);
void decode_color_256(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
void decode_color_64(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface);
