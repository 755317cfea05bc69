#pragma once
// The chunks of a frame body: their header and kinds, the walk over them in file order, and the
// colour chunks, which load packets of palette entries into the surface's palette.
#include <cstdint>

#include "devices/display.h"
#include "flic/frame_records.h"
#include "flic/placement.h"
#include "flic/read_position.h"

// The 6 bytes in front of every chunk, little-endian.
constexpr uint32_t CHUNK_SIZE_AT = 0;  // uint32: the whole chunk, these 6 bytes included
constexpr uint32_t CHUNK_TYPE_AT = 4;  // uint16
constexpr uint32_t CHUNK_HEADER_BYTES = 6;
static_assert(CHUNK_TYPE_AT + sizeof(uint16_t) == CHUNK_HEADER_BYTES);

constexpr uint16_t CHUNK_COLOR_256 = 4;   // components 0..255
constexpr uint16_t CHUNK_DELTA_FLC = 7;
constexpr uint16_t CHUNK_COLOR_64 = 11;   // components 0..63
constexpr uint16_t CHUNK_DELTA_FLI = 12;
constexpr uint16_t CHUNK_BLACK = 13;
constexpr uint16_t CHUNK_BYTE_RUN = 15;
constexpr uint16_t CHUNK_LITERAL = 16;

struct ChunkHeader {
  uint32_t size;
  uint16_t type;
};

// Every handler reads its chunk's data from the byte after the chunk header on; the position
// reaches to the end of the chunk when the chunk lies inside the frame body, else to the end of
// the body, which bounds every read. Handlers are not told `size`.
using ChunkHandler = void (*)(ReadPosition data, const FlicPlacement& placement,
                              const DisplaySurface& surface);

// The handler of a chunk type, or null for a type that is passed over.
ChunkHandler chunk_handler(uint16_t type);
// A short name for a chunk type ("COLOR_64", "DELTA_FLI", ...), or null for other types.
const char* chunk_type_name(uint16_t type);

// Each chunk is found from the previous one's `size`, never from how much its handler read.
struct ChunkWalk {
  ReadPosition at;  // where the next chunk begins
  int16_t left;     // chunks still to come by the frame's count
};

ChunkWalk start_chunk_walk(const ReadPosition& body, uint16_t chunks);

// The next chunk's header and the position of its data; false when the walk is over. The walk
// ends at the frame's chunk count, at a chunk header that the body cuts off, and after a chunk
// whose `size` points past the body or is too small to step over its own header (a `size` of 0
// would only handle the same chunk again, which draws nothing new).
bool next_chunk(ChunkWalk& walk, ChunkHeader* header, ReadPosition* data);

// Hands each chunk of the body to the handler of its type, except those whose pixels cannot
// show: of the BLACKs between two colour chunks on the VGA (on a memory surface, of the frame's)
// all but the last, and one with nothing drawn since the one before; and when BLACK clears the
// whole surface, the pixel chunks before such a last BLACK. Returns how many chunks were handed
// on.
uint32_t decode_frame_chunks(const FlicPlacement& placement, const FrameHeader& frame,
                             const ReadPosition& body, const DisplaySurface& surface);

// Colour chunks: a count of packets, each a skip, a count (0 for 256) and that many RGB
// triples. A packet cut short by the end of the data loads its whole triples and ends the chunk.
void walk_color_packets(ReadPosition data, const DisplaySurface& surface, uint8_t shift);
void decode_color_256(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
void decode_color_64(ReadPosition data, const FlicPlacement& placement, const DisplaySurface& surface);
