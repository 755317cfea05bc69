#pragma once
// The on-disk layout of a flic file as the encoder writes it: header, frame records and chunks,
// all little-endian.
// The magic numbers, record sizes and chunk types are the player's own.
#include <cstdint>

#include "flic/chunk_types.h"
#include "flic/flic_header.h"
#include "flic/frame_header.h"

// Field offsets inside the 128-byte flic header.
constexpr uint32_t HEADER_SIZE_AT = 0;
constexpr uint32_t HEADER_MAGIC_AT = 4;
constexpr uint32_t HEADER_FRAMES_AT = 6;
constexpr uint32_t HEADER_WIDTH_AT = 8;
constexpr uint32_t HEADER_HEIGHT_AT = 10;
constexpr uint32_t HEADER_DEPTH_AT = 12;
constexpr uint32_t HEADER_FLAGS_AT = 14;
constexpr uint32_t HEADER_SPEED_AT = 16;
constexpr uint32_t HEADER_FRAME1_AT = 80;
constexpr uint32_t HEADER_FRAME2_AT = 84;

// Field offsets inside a 16-byte frame record header.
constexpr uint32_t FRAME_SIZE_AT = 0;
constexpr uint32_t FRAME_MAGIC_AT = 4;
constexpr uint32_t FRAME_CHUNKS_AT = 6;

constexpr int PALETTE_ENTRIES = 256;
constexpr int PALETTE_BYTES = 768;
constexpr uint8_t PALETTE_COMPONENT_MAX = 63;
