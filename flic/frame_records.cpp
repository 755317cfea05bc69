#include "flic/frame_records.h"

#include <algorithm>
#include <cstring>

FrameHeader decode_frame_header(const uint8_t bytes[FRAME_HEADER_BYTES]) {
  ReadPosition at = read_position(bytes, FRAME_HEADER_BYTES);
  FrameHeader header{};
  header.size = static_cast<int32_t>(take_dword(at));
  header.magic = take_word(at);
  header.chunks = take_word(at);
  return header;
}

ResultCode read_frame_record(const FlicReader& reader, FrameHeader* header, HugeBlock* block,
                             uint32_t* body_bytes) {
  *block = HugeBlock{};
  *body_bytes = 0;
  // Cleared first, so a header cut short by the end of the file fails the magic test.
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  ResultCode result = read_bytes(reader.handle, bytes, FRAME_HEADER_BYTES);
  *header = decode_frame_header(bytes);
  if (result < 0) return result;
  if (header->magic != FRAME_MAGIC) return RESULT_BAD_FRAME;
  const uint32_t body = frame_body_bytes(*header);
  if (body == 0) return RESULT_SUCCESS;  // costs no memory
  result = alloc_huge(block, body);
  if (result < 0) return result;
  result = read_huge(reader.handle, block, body);
  if (result < 0) {
    free_huge(block);
    return result;
  }
  *body_bytes = body;
  return RESULT_SUCCESS;
}

FrameWalk start_frame_walk(const uint8_t* flic, uint64_t length, uint32_t frame1_offset) {
  return FrameWalk{flic, length, frame1_offset, 1};
}

ResultCode next_frame_record(FrameWalk& walk, FrameRecord* record) {
  *record = FrameRecord{};
  record->offset = walk.at;
  record->number = walk.number;
  const uint64_t left = walk.at < walk.length ? walk.length - walk.at : 0;
  // A header cut short is read with zeros for its missing bytes, as the player reads it.
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  if (left > 0) std::memcpy(bytes, walk.flic + walk.at, std::min<uint64_t>(left, FRAME_HEADER_BYTES));
  record->header = decode_frame_header(bytes);
  const uint32_t body = frame_body_bytes(record->header);
  if (left < FRAME_HEADER_BYTES) {
    // The magic reads as something else when either of its bytes is missing.
    record->missing = FRAME_HEADER_BYTES - left + uint64_t{body};
    return RESULT_CUT_SHORT;
  }
  if (record->header.magic != FRAME_MAGIC) return RESULT_BAD_FRAME;
  const uint64_t present = std::min<uint64_t>(body, left - FRAME_HEADER_BYTES);
  record->body = read_position(walk.flic + walk.at + FRAME_HEADER_BYTES, static_cast<uint32_t>(present));
  record->missing = body - present;
  if (present < body) return RESULT_CUT_SHORT;
  walk.at += FRAME_HEADER_BYTES + uint64_t{body};
  walk.number++;
  return RESULT_SUCCESS;
}

void pass_cut_short_record(FrameWalk& walk) {
  walk.at = walk.length;
  walk.number++;
}
