#include "flic/read_position.h"

ReadPosition read_position(const uint8_t* base, uint32_t length) {
  return ReadPosition{base, length, 0, false};
}

ReadPosition position_after(const ReadPosition& position, uint32_t count) {
  ReadPosition next = position;
  advance(next, count);
  return next;
}

uint32_t bytes_left(const ReadPosition& position) { return position.length - position.offset; }

const uint8_t* position_address(const ReadPosition& position) {
  return position.base + position.offset;
}

void advance(ReadPosition& position, uint32_t count) {
  if (count > bytes_left(position)) {
    position.offset = position.length;
    position.exhausted = true;
    return;
  }
  position.offset += count;
}

// A value cut short by the end of the body reads as 0 as a whole, not as a half.
static uint32_t take_little_endian(ReadPosition& position, uint32_t bytes) {
  if (bytes > bytes_left(position)) {
    advance(position, bytes);
    return 0;
  }
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) {
    value |= static_cast<uint32_t>(position.base[position.offset + i]) << (8 * i);
  }
  position.offset += bytes;
  return value;
}

uint8_t take_byte(ReadPosition& position) {
  return static_cast<uint8_t>(take_little_endian(position, 1));
}

int8_t take_signed_byte(ReadPosition& position) {
  return static_cast<int8_t>(take_byte(position));
}

uint16_t take_word(ReadPosition& position) {
  return static_cast<uint16_t>(take_little_endian(position, 2));
}

uint32_t take_dword(ReadPosition& position) { return take_little_endian(position, 4); }
