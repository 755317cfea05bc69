#include "bench/hostile_frames.h"

#include "flic/chunks.h"

namespace {

// `chunks` chunk headers of `type`, each 6 bytes long and holding no data.
std::vector<uint8_t> bare_chunks(uint16_t type, uint16_t chunks) {
  std::vector<uint8_t> body;
  for (uint16_t i = 0; i < chunks; ++i) {
    body.insert(body.end(),
                {6, 0, 0, 0, static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)});
  }
  return body;
}

}  // namespace

std::vector<HostileFrame> hostile_frames(uint16_t chunks) {
  return {
      {"black_rows", 320, 32767, chunks, bare_chunks(CHUNK_BLACK, chunks)},
      {"literal_no_columns", 0, 32767, chunks, bare_chunks(CHUNK_LITERAL, chunks)},
      {"byte_run_rereading", 320, 32767, chunks, bare_chunks(CHUNK_BYTE_RUN, chunks)},
  };
}
