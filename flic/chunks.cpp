#include "flic/chunks.h"

#include <algorithm>

#include "devices/palette_writers.h"
#include "flic/pixel_decoders.h"

namespace {

struct ChunkKind {
  uint16_t type;
  const char* name;
  ChunkHandler handler;
};

const ChunkKind CHUNK_KINDS[] = {
    {CHUNK_COLOR_256, "COLOR_256", decode_color_256}, {CHUNK_DELTA_FLC, "DELTA_FLC", decode_delta_flc},
    {CHUNK_COLOR_64, "COLOR_64", decode_color_64},    {CHUNK_DELTA_FLI, "DELTA_FLI", decode_delta_fli},
    {CHUNK_BLACK, "BLACK", decode_black},             {CHUNK_BYTE_RUN, "BYTE_RUN", decode_byte_run},
    {CHUNK_LITERAL, "LITERAL", decode_literal},
};

const ChunkKind* find_kind(uint16_t type) {
  for (const ChunkKind& kind : CHUNK_KINDS) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace

ChunkHandler chunk_handler(uint16_t type) {
  const ChunkKind* kind = find_kind(type);
  return kind == nullptr ? nullptr : kind->handler;
}

const char* chunk_type_name(uint16_t type) {
  const ChunkKind* kind = find_kind(type);
  return kind == nullptr ? nullptr : kind->name;
}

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

namespace {

bool draws_no_pixels(uint16_t type) { return type == CHUNK_COLOR_256 || type == CHUNK_COLOR_64; }

// True when a BLACK clears every pixel of the surface: the flic's rectangle covers it.
bool black_clears_surface(const FlicReader& reader, const DisplaySurface& surface) {
  const int left = reader.origin_x, top = reader.origin_y;
  return left <= 0 && top <= 0 && left + reader.header.width >= surface_width(surface) &&
         top + reader.header.height >= surface_height(surface);
}

// The number in the walk of the frame's last BLACK, or 0 for none (the first chunk is 1).
uint32_t last_black(const ReadPosition& body, uint16_t chunks) {
  ChunkWalk walk = start_chunk_walk(body, chunks);
  ChunkHeader header{};
  ReadPosition data{};
  uint32_t last = 0;
  for (uint32_t n = 1; next_chunk(walk, &header, &data); ++n) {
    if (header.type == CHUNK_BLACK) last = n;
  }
  return last;
}

}  // namespace

uint32_t decode_frame_chunks(const FlicReader& reader, const FrameHeader& frame,
                             const ReadPosition& body, const DisplaySurface& surface) {
  // Pixels drawn before a BLACK that clears the whole surface never show (no retrace comes
  // between the chunks of a frame), so the pixel chunks before the frame's last such BLACK are
  // passed over: a frame that clears and draws in turn thousands of times costs one clear.
  const uint32_t unseen_before = black_clears_surface(reader, surface) ? last_black(body, frame.chunks) : 0;
  ChunkWalk walk = start_chunk_walk(body, frame.chunks);
  ChunkHeader header{};
  ReadPosition data{};
  uint32_t drawn = 0;
  // True from a BLACK until the next chunk that draws pixels: the flic's rectangle holds only
  // index 0 meanwhile, so another BLACK would change nothing. Colour chunks and chunks of other
  // types leave the pixels alone. A frame of thousands of BLACK chunks costs one clear.
  bool cleared = false;
  for (uint32_t n = 1; next_chunk(walk, &header, &data); ++n) {
    const ChunkHandler handler = chunk_handler(header.type);
    if (handler == nullptr) continue;
    if (n < unseen_before && !draws_no_pixels(header.type)) continue;
    if (header.type == CHUNK_BLACK) {
      if (cleared) continue;
      cleared = true;
    } else if (!draws_no_pixels(header.type)) {
      cleared = false;
    }
    handler(data, reader, surface);
    ++drawn;
  }
  return drawn;
}

void walk_color_packets(ReadPosition data, const DisplaySurface& surface, uint8_t shift) {
  uint16_t entry = 0;
  const int16_t packets = static_cast<int16_t>(take_word(data));
  for (int16_t i = 0; i < packets; ++i) {
    entry = static_cast<uint16_t>(entry + take_byte(data));
    const uint8_t count_byte = take_byte(data);
    if (data.exhausted) return;
    const int16_t count = count_byte == 0 ? 256 : count_byte;
    const uint32_t whole = std::min<uint32_t>(static_cast<uint32_t>(count), bytes_left(data) / 3);
    load_colors(surface, entry, position_address(data), static_cast<int16_t>(whole), shift);
    advance(data, static_cast<uint32_t>(count) * 3);
    if (data.exhausted) return;
    entry = static_cast<uint16_t>(entry + count);
  }
}

void decode_color_256(ReadPosition data, const FlicReader&, const DisplaySurface& surface) {
  walk_color_packets(data, surface, COMPONENTS_8_BIT);
}

void decode_color_64(ReadPosition data, const FlicReader&, const DisplaySurface& surface) {
  walk_color_packets(data, surface, COMPONENTS_6_BIT);
}
