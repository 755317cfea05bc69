#pragma once
// The on-disk layout of a flic file as the encoder writes it: header, frame records and chunks,
// all little-endian.
// The magic numbers, field offsets, record sizes and chunk types are the player's own.
#include <cstdint>

#include "flic/chunks.h"
#include "flic/flic_source.h"
#include "flic/frame_records.h"

constexpr int PALETTE_ENTRIES = 256;
constexpr int PALETTE_BYTES = 768;
constexpr uint8_t PALETTE_COMPONENT_MAX = 63;
