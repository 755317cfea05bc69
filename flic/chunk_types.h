#pragma once
// The chunk header and the kinds of chunk that the player draws.
#include <cstdint>

#include "devices/display_surface.h"
#include "flic/flic_source.h"
#include "flic/read_position.h"

constexpr uint32_t CHUNK_HEADER_BYTES = 6;

constexpr uint16_t CHUNK_COLOR_256 = 4;
constexpr uint16_t CHUNK_DELTA_FLC = 7;
constexpr uint16_t CHUNK_COLOR_64 = 11;
constexpr uint16_t CHUNK_DELTA_FLI = 12;
constexpr uint16_t CHUNK_BLACK = 13;
constexpr uint16_t CHUNK_BYTE_RUN = 15;
constexpr uint16_t CHUNK_LITERAL = 16;

struct ChunkHeader {
  uint32_t size;  // the whole chunk, these 6 bytes included
  uint16_t type;
};

// Every handler reads its chunk's data from the byte after the chunk header on; the position
// reaches to the end of the frame body, which bounds every read. Handlers are not told `size`.
using ChunkHandler = void (*)(ReadPosition data, const FlicReader& reader,
                              const DisplaySurface& surface);

// The handler of a chunk type, or null for a type that is passed over.
ChunkHandler chunk_handler(uint16_t type);
// A short name for a chunk type ("COLOR_64", "DELTA_FLI", ...), or null for other types.
const char* chunk_type_name(uint16_t type);
