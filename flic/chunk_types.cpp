/*
 * Turns a chunk's type number into its handler or its name. Both lookups search one table through
 * the same helper, so they agree on which types are known and give null for the rest.
 */
#include "flic/chunk_types.h"

#include "flic/color_chunks.h"
#include "flic/pixel_decoders.h"

struct ChunkKind {
  uint16_t type;
  const char* name;
  ChunkHandler handler;
};

// The search stops at the first match, so a second row for the same type would never be reached.
static const ChunkKind CHUNK_KINDS[] = {
    {CHUNK_COLOR_256, "COLOR_256", decode_color_256}, {CHUNK_DELTA_FLC, "DELTA_FLC", decode_delta_flc},
    {CHUNK_COLOR_64, "COLOR_64", decode_color_64},    {CHUNK_DELTA_FLI, "DELTA_FLI", decode_delta_fli},
    {CHUNK_BLACK, "BLACK", decode_black},             {CHUNK_BYTE_RUN, "BYTE_RUN", decode_byte_run},
    {CHUNK_LITERAL, "LITERAL", decode_literal},
};

static const ChunkKind* find_kind(uint16_t type) {
  for (const ChunkKind& kind : CHUNK_KINDS) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

ChunkHandler chunk_handler(uint16_t type) {
  const ChunkKind* kind = find_kind(type);
  return kind == nullptr ? nullptr : kind->handler;
}

const char* chunk_type_name(uint16_t type) {
  const ChunkKind* kind = find_kind(type);
  return kind == nullptr ? nullptr : kind->name;
}
