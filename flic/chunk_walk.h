#pragma once
// Walking the chunks of one frame body in file order. Each chunk is found from the previous
// one's `size`, never from how much its handler read.
#include <cstdint>

#include "base/result_code.h"
#include "devices/display_surface.h"
#include "flic/chunk_types.h"
#include "flic/flic_source.h"
#include "flic/frame_header.h"
#include "flic/read_position.h"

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

// Hands each chunk of the body to the handler of its type. Always 0.
ResultCode decode_frame_chunks(const FlicReader& reader, const FrameHeader& frame,
                               const ReadPosition& body, const DisplaySurface& surface);
