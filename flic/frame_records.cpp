/*
 * Reads one frame record per call: the header from the source's place, then any body through the
 * source's back end. Release a record before passing it in again, since the walker clears it
 * without giving its body back.
 */
#include "flic/frame_records.h"

FrameHeader decode_frame_header(const uint8_t bytes[FRAME_HEADER_BYTES]) {
  ReadPosition at = read_position(bytes, FRAME_HEADER_BYTES);
  FrameHeader header{};
  // Each take moves the position on, so these three keep the record's byte order.
  header.size = static_cast<int32_t>(take_dword(at));
  header.magic = take_word(at);
  header.chunks = take_word(at);
  return header;
}

ResultCode next_frame_record(FlicSource& source, FrameRecord* record) {
  *record = FrameRecord{};
  record->offset = source.at;
  record->number = source.record_number;
  // Cleared first, so a header cut short before its magic fails the magic test.
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  ResultCode result = read_from_source(source, bytes, FRAME_HEADER_BYTES, &record->missing);
  record->header = decode_frame_header(bytes);
  if (result < 0) return result;
  if (record->header.magic != FRAME_MAGIC) return record->missing > 0 ? RESULT_CUT_SHORT : RESULT_BAD_FRAME;
  // Counted once the magic holds, so a record whose body then fails still uses up its number.
  ++source.record_number;
  const uint32_t body = frame_body_bytes(record->header);
  if (body == 0) return RESULT_SUCCESS;  // costs no memory
  return source.back_end->take_body(source, body, record);
}

void release_frame_record(const FlicSource& source, FrameRecord* record) {
  // Bodies are taken only through a back end.
  if (source.back_end != nullptr) source.back_end->release_body(record);
}
