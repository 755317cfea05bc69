/*
 * Decodes a frame record's size, magic and chunk count; the header's last eight bytes are not
 * read.
 */
#include "flic/frame_header.h"

#include "flic/read_position.h"

FrameHeader decode_frame_header(const uint8_t bytes[FRAME_HEADER_BYTES]) {
  ReadPosition at = read_position(bytes, FRAME_HEADER_BYTES);
  FrameHeader header{};
  header.size = static_cast<int32_t>(take_dword(at));
  header.magic = take_word(at);
  header.chunks = take_word(at);
  return header;
}
