#pragma once
// Colour chunks: the palette entries that changed, as packets of consecutive entries.
#include <cstdint>
#include <vector>

#include "tools/encoder/flic_frame.h"

// Writes the data of a colour chunk (packet count and packets) that turns `before` into `after`
// (768 values 0..63 each), or of one that loads all 256 entries when `before` is null. FLC files
// hold 8-bit components, so their values are scaled up. Returns false when nothing changed.
bool encode_color_chunk(const uint8_t* before, const uint8_t* after, FlicKind kind,
                        std::vector<uint8_t>& out);
