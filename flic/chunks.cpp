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
bool black_clears_surface(const FlicPlacement& placement, const DisplaySurface& surface) {
  const int left = placement.origin_x, top = placement.origin_y;
  return left <= 0 && top <= 0 && left + placement.width >= surface_width(surface) &&
         top + placement.height >= surface_height(surface);
}

// Colours on the VGA go through the DAC's ports, whose service points may begin a retrace and
// show the picture as it stands; a memory surface keeps its own palette, and nothing looks at
// it before the frame is done.
bool colours_may_show_the_picture(const DisplaySurface& surface) { return surface.palette == nullptr; }

// From the walk's place (chunk number `n`), the number of the last BLACK before a chunk that may
// show the picture, or 0 for none.
uint32_t last_black_unseen(ChunkWalk walk, uint32_t n, bool colours_show) {
  ChunkHeader header{};
  ReadPosition data{};
  uint32_t last = 0;
  for (; next_chunk(walk, &header, &data); ++n) {
    if (header.type == CHUNK_BLACK) last = n;
    if (colours_show && draws_no_pixels(header.type)) break;
  }
  return last;
}

}  // namespace

uint32_t decode_frame_chunks(const FlicPlacement& placement, const FrameHeader& frame,
                             const ReadPosition& body, const DisplaySurface& surface) {
  // Between two moments the picture may be seen, only the last BLACK clears: every BLACK clears
  // the same pixels and no chunk reads the pixels it draws over, so what an earlier one clears
  // is cleared by the last one anyway. When the flic covers the surface, nothing drawn before
  // that last BLACK can be seen either, and those pixel chunks are passed over too. And a BLACK
  // with nothing drawn since the one before changes nothing. A frame of thousands of BLACK
  // chunks, or of clears and drawing in turn, costs one clear.
  const bool colours_show = colours_may_show_the_picture(surface);
  const bool covering = black_clears_surface(placement, surface);
  ChunkWalk walk = start_chunk_walk(body, frame.chunks);
  uint32_t last = last_black_unseen(walk, 1, colours_show);
  bool cleared = false;  // nothing drawn since a BLACK
  ChunkHeader header{};
  ReadPosition data{};
  uint32_t drawn = 0;
  for (uint32_t n = 1; next_chunk(walk, &header, &data); ++n) {
    const ChunkHandler handler = chunk_handler(header.type);
    if (handler == nullptr) continue;
    const bool colours = draws_no_pixels(header.type);
    if (header.type == CHUNK_BLACK ? n < last || cleared : n < last && covering && !colours) continue;
    handler(data, placement, surface);
    ++drawn;
    if (!colours) cleared = header.type == CHUNK_BLACK;
    if (colours && colours_show) last = last_black_unseen(walk, n + 1, colours_show);
  }
  return drawn;
}

namespace {

// Runs gathered from a colour chunk for the DAC, handed on in one call when the room is full
// and at the chunk's end: a chunk's packets are mostly of one or two entries.
constexpr int COLOR_RUN_BATCH = 128;

struct ColorRuns {
  DacEntryRun runs[COLOR_RUN_BATCH];
  int count;
};

void flush_color_runs(ColorRuns& batch, uint8_t shift) {
  if (batch.count > 0) write_color_runs(batch.runs, batch.count, shift);
  batch.count = 0;
}

}  // namespace

void walk_color_packets(ReadPosition data, const DisplaySurface& surface, uint8_t shift) {
  uint16_t entry = 0;
  const int16_t packets = static_cast<int16_t>(take_word(data));
  const bool to_dac = surface.palette == nullptr;
  ColorRuns batch;
  batch.count = 0;
  for (int16_t i = 0; i < packets; ++i) {
    entry = static_cast<uint16_t>(entry + take_byte(data));
    const uint8_t count_byte = take_byte(data);
    if (data.exhausted) break;
    const int16_t count = count_byte == 0 ? 256 : count_byte;
    const uint32_t whole = std::min<uint32_t>(static_cast<uint32_t>(count), bytes_left(data) / 3);
    if (!to_dac) {
      store_colors(surface.palette, entry, position_address(data), static_cast<int16_t>(whole),
                   shift);
    } else if (whole > 0) {
      batch.runs[batch.count++] =
          DacEntryRun{position_address(data), static_cast<int>(whole), static_cast<uint8_t>(entry & 0xFF)};
      if (batch.count == COLOR_RUN_BATCH) flush_color_runs(batch, shift);
    }
    advance(data, static_cast<uint32_t>(count) * 3);
    if (data.exhausted) break;
    entry = static_cast<uint16_t>(entry + count);
  }
  flush_color_runs(batch, shift);
}

void decode_color_256(ReadPosition data, const FlicPlacement&, const DisplaySurface& surface) {
  walk_color_packets(data, surface, COMPONENTS_8_BIT);
}

void decode_color_64(ReadPosition data, const FlicPlacement&, const DisplaySurface& surface) {
  walk_color_packets(data, surface, COMPONENTS_6_BIT);
}
