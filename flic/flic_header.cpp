/*
 * Turns the raw header bytes into a FlicHeader; each take moves the position on, so the order of
 * the takes must follow the file's layout.
 */
#include "flic/flic_header.h"

#include "flic/read_position.h"

FlicHeader decode_flic_header(const uint8_t bytes[FLIC_HEADER_BYTES]) {
  ReadPosition at = read_position(bytes, FLIC_HEADER_BYTES);
  FlicHeader header{};
  header.size = take_dword(at);
  header.magic = take_word(at);
  header.frames = take_word(at);
  header.width = static_cast<int16_t>(take_word(at));
  header.height = static_cast<int16_t>(take_word(at));
  header.depth = take_word(at);
  header.flags = take_word(at);
  header.speed = take_dword(at);
  // The takes above end at byte 20; the two frame offsets lie at 80 and 84.
  at.offset = 80;
  header.frame1_offset = take_dword(at);
  header.frame2_offset = take_dword(at);
  return header;
}
