/*
 * Turns a flic held in memory into a list of frame bodies by pointer and length, and can derive a
 * second list whose bodies are rebuilt without the chunks that set colours.
 */
#include "bench/frame_index.h"

#include "flic/chunks.h"
#include "flic/flic_file.h"
#include "flic/frame_records.h"

namespace {

// The top byte is widened before its shift, since 80h or more shifted by 24 would not fit an int.
uint32_t u32_at(const uint8_t* b) {
  return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
}

bool is_colour_chunk(uint16_t type) { return type == CHUNK_COLOR_64 || type == CHUNK_COLOR_256; }

}  // namespace

bool index_frames(const std::vector<uint8_t>& flic, FrameIndex& index) {
  index = FrameIndex{};
  FlicReader reader{};
  if (open_flic_in_memory(reader, flic.data(), flic.size(), 0) < 0) return false;
  index.header = decode_flic_header(flic.data());
  for (uint32_t i = 0; i < index.header.frames; ++i) {
    FrameRecord record{};
    if (next_frame_record(reader.source, &record) < 0 || record.missing > 0) return false;
    const uint32_t length = bytes_left(record.body);
    index.frames.push_back({record.body.base, length, record.header.chunks});
    index.body_bytes += length;
    if (length > index.largest_body) index.largest_body = length;
  }
  return true;
}

FrameIndex without_colour_chunks(const FrameIndex& index,
                                 std::vector<std::vector<uint8_t>>& storage) {
  // largest_body keeps the source's value, still an upper bound because bodies only shrink.
  FrameIndex out = index;
  out.frames.clear();
  out.body_bytes = 0;
  // Sized once here, as the returned frames point into these vectors; reusing the storage
  // invalidates an earlier result.
  storage.assign(index.frames.size(), {});
  for (size_t f = 0; f < index.frames.size(); ++f) {
    const IndexedFrame& frame = index.frames[f];
    std::vector<uint8_t>& body = storage[f];
    uint16_t kept = 0;
    uint32_t at = 0;
    for (uint16_t c = 0; c < frame.chunks && at + CHUNK_HEADER_BYTES <= frame.length; ++c) {
      const uint32_t size = u32_at(frame.body + at);
      const uint16_t type = static_cast<uint16_t>(frame.body[at + 4] | frame.body[at + 5] << 8);
      // A size below the header or past the body takes the rest: at 40 of 100, size 80 exceeds 60,
      // so end is 100. Subtracting avoids overflow in at + size.
      const uint32_t end =
          size < CHUNK_HEADER_BYTES || size > frame.length - at ? frame.length : at + size;
      if (!is_colour_chunk(type)) {
        body.insert(body.end(), frame.body + at, frame.body + end);
        ++kept;
      }
      at = end;
    }
    out.frames.push_back({body.data(), static_cast<uint32_t>(body.size()), kept});
    out.body_bytes += body.size();
  }
  return out;
}
