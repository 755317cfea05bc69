#include "flic/chunk_walk.h"

ChunkWalk start_chunk_walk(const ReadPosition& body, uint16_t chunks) {
  // Counted as signed: a count above 32767 walks nothing.
  return ChunkWalk{body, static_cast<int16_t>(chunks)};
}

bool next_chunk(ChunkWalk& walk, ChunkHeader* header, ReadPosition* data) {
  if (walk.left <= 0 || bytes_left(walk.at) < CHUNK_HEADER_BYTES) return false;
  ReadPosition at = walk.at;
  header->size = take_dword(at);
  header->type = take_word(at);
  *data = at;
  walk.at = position_after(walk.at, header->size);
  walk.left = static_cast<int16_t>(walk.left - 1);
  if (walk.at.exhausted || header->size < CHUNK_HEADER_BYTES) {
    walk.left = 0;
  } else {
    // A chunk that lies inside the body reads only its own data: otherwise a frame of many
    // small chunks with bad counts would make each of them read on to the end of the body.
    data->length = walk.at.offset;
  }
  return true;
}

ResultCode decode_frame_chunks(const FlicReader& reader, const FrameHeader& frame,
                               const ReadPosition& body, const DisplaySurface& surface) {
  ChunkWalk walk = start_chunk_walk(body, frame.chunks);
  ChunkHeader header{};
  ReadPosition data{};
  while (next_chunk(walk, &header, &data)) {
    const ChunkHandler handler = chunk_handler(header.type);
    if (handler != nullptr) handler(data, reader, surface);
  }
  return RESULT_SUCCESS;
}
