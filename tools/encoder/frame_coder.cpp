/*
 * Codes one frame record: an optional palette chunk, then at most one pixel chunk, behind a header
 * filled in last. The pixel chunk is chosen by encoding the change in several ways and keeping the
 * shortest result. The scratch buffers carry the candidates and are reused from frame to frame, so
 * their contents mean nothing between calls.
 */
#include "tools/encoder/frame_coder.h"

#include <cstring>

#include "tools/encoder/byte_order.h"
#include "tools/encoder/color_chunk.h"
#include "tools/encoder/flic_layout.h"

namespace {

constexpr uint16_t NO_CHUNK = 0;

// The stored size counts the chunk's own header as well as its data.
void append_chunk(uint16_t type, const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  append_u32(out, CHUNK_HEADER_BYTES + static_cast<uint32_t>(data.size()));
  append_u16(out, type);
  out.insert(out.end(), data.begin(), data.end());
}

bool picture_unchanged(const PictureChange& p) {
  size_t bytes = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  // Without a picture before, nothing counts as unchanged, and the null test keeps memcmp from
  // reading it.
  return p.before != nullptr && std::memcmp(p.before, p.after, bytes) == 0;
}

void keep_if_smaller(uint16_t type, uint16_t& best_type, FrameCoderScratch& s) {
  // On a tie the earlier candidate stays. The first one must be taken unconditionally, because the
  // empty `best` would beat any size. Swapping keeps both buffers allocated for reuse.
  if (best_type == NO_CHUNK || s.candidate.size() < s.best.size()) {
    best_type = type;
    s.best.swap(s.candidate);
  }
}

// Every BYTE_RUN row takes its leading byte and at least one two-byte packet.
size_t byte_run_floor(const PictureChange& p) { return 3 * static_cast<size_t>(p.height); }

// Picks the smallest pixel chunk for the change, leaving its data in scratch.best.
uint16_t choose_pixel_chunk(const PictureChange& p, FlicKind kind, FrameCoderScratch& s) {
  s.best.clear();
  if (picture_unchanged(p)) return NO_CHUNK;
  // A black picture needs no data: `best` is still empty, so the chunk is a bare header.
  if (picture_is_black(p.after, p.width, p.height)) return CHUNK_BLACK;
  uint16_t best_type = NO_CHUNK;
  bool fli = kind == FlicKind::FLI;
  if (fli ? encode_delta_fli(p, s.pixels, s.candidate) : encode_delta_flc(p, s.pixels, s.candidate)) {
    keep_if_smaller(fli ? CHUNK_DELTA_FLI : CHUNK_DELTA_FLC, best_type, s);
  }
  // Skips the run coding when it cannot win: at 320x200 it takes at least 3 * 200 = 600 bytes, so
  // a delta of 600 or less stands.
  if (best_type == NO_CHUNK || s.best.size() > byte_run_floor(p)) {
    encode_byte_run(p, s.pixels, s.candidate);
    keep_if_smaller(CHUNK_BYTE_RUN, best_type, s);
  }
  size_t literal_bytes = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  // Raw pixels are for FLC only, and worth copying only when the best so far exceeds their fixed
  // size, 64000 bytes at 320x200.
  if (!fli && s.best.size() > literal_bytes) {
    encode_literal(p, s.candidate);
    keep_if_smaller(CHUNK_LITERAL, best_type, s);
  }
  return best_type;
}

void count_record(const std::vector<uint8_t>& out, size_t start, uint16_t chunks,
                  FlicEncoderStats& stats) {
  uint32_t size = static_cast<uint32_t>(out.size() - start);
  ++stats.records;
  if (chunks == 0) ++stats.empty_records;
  if (size > stats.largest_record) stats.largest_record = size;
}

}  // namespace

void code_frame(const FrameChange& change, FlicKind kind, FrameCoderScratch& scratch,
                std::vector<uint8_t>& out, FlicEncoderStats& stats) {
  size_t start = out.size();
  out.resize(start + FRAME_HEADER_BYTES, 0);
  uint16_t chunks = 0;
  if (encode_color_chunk(change.palette_before, change.palette_after, kind, scratch.color)) {
    uint16_t type = kind == FlicKind::FLI ? CHUNK_COLOR_64 : CHUNK_COLOR_256;
    append_chunk(type, scratch.color, out);
    ++stats.chunks_of_type[type];
    ++chunks;
  }
  uint16_t pixel_type = choose_pixel_chunk(change.picture, kind, scratch);
  if (pixel_type != NO_CHUNK) {
    append_chunk(pixel_type, scratch.best, out);
    ++stats.chunks_of_type[pixel_type];
    ++chunks;
  }
  // Taken only now, since appending chunks may have moved the buffer.
  uint8_t* header = out.data() + start;
  store_u32(header + FRAME_SIZE_AT, static_cast<uint32_t>(out.size() - start));
  store_u16(header + FRAME_MAGIC_AT, FRAME_MAGIC);
  store_u16(header + FRAME_CHUNKS_AT, chunks);
  count_record(out, start, chunks, stats);
}
