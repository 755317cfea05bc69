/*
 * Builds a table of frames whose bodies are nothing but repeated 6-byte chunk headers, so a frame
 * of 1,000 chunks takes 6,000 bytes.
 */
#include "bench/hostile_frames.h"

#include "flic/chunks.h"

namespace {

// `chunks` chunk headers of `type`, then `other` in turn, each 6 bytes long and holding no data.
std::vector<uint8_t> bare_chunks(uint16_t type, uint16_t chunks, uint16_t other) {
  std::vector<uint8_t> body;
  for (uint16_t i = 0; i < chunks; ++i) {
    const uint16_t t = i % 2 == 0 ? type : other;
    // The size, low byte first, counts the header itself, so 6 means no data follows. The type is
    // stored the same way: 0x0102 becomes 02 01.
    body.insert(body.end(), {6, 0, 0, 0, static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8)});
  }
  return body;
}

std::vector<uint8_t> bare_chunks(uint16_t type, uint16_t chunks) { return bare_chunks(type, chunks, type); }

}  // namespace

std::vector<HostileFrame> hostile_frames(uint16_t chunks) {
  return {
      {"black_rows", 320, 32767, chunks, bare_chunks(CHUNK_BLACK, chunks)},
      {"black_between_draws", 320, 32767, chunks, bare_chunks(CHUNK_BLACK, chunks, CHUNK_LITERAL)},
      {"literal_no_columns", 0, 32767, chunks, bare_chunks(CHUNK_LITERAL, chunks)},
      {"byte_run_rereading", 320, 32767, chunks, bare_chunks(CHUNK_BYTE_RUN, chunks)},
  };
}
