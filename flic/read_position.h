#pragma once
// A place in one frame body from which chunk data is read. Every read is bounded by the body:
// a read that would pass its end yields zeros, leaves the position at the end and marks it
// exhausted, so a decoder with bad counts stops instead of reading beyond the frame.
#include <cstdint>

struct ReadPosition {
  const uint8_t* base;  // first byte of the frame body
  uint32_t length;      // bytes in the body
  uint32_t offset;      // next byte to read, counted from `base`; never above `length`
  bool exhausted;       // a read or advance went past the end
};

// The accessors below run for every byte a decoder reads: they live here so they inline.

inline ReadPosition read_position(const uint8_t* base, uint32_t length) {
  return ReadPosition{base, length, 0, false};
}

inline uint32_t bytes_left(const ReadPosition& position) { return position.length - position.offset; }

inline const uint8_t* position_address(const ReadPosition& position) {
  return position.base + position.offset;
}

// Steps over `count` bytes; past the end it stops there and marks the position exhausted.
inline void advance(ReadPosition& position, uint32_t count) {
  if (count > bytes_left(position)) {
    position.offset = position.length;
    position.exhausted = true;
    return;
  }
  position.offset += count;
}

// A value cut short by the end of the body reads as 0 as a whole, not as a half.
inline uint32_t take_little_endian(ReadPosition& position, uint32_t bytes) {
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

// The position `count` bytes further on (a copy; the original is not moved).
inline ReadPosition position_after(const ReadPosition& position, uint32_t count) {
  ReadPosition next = position;
  advance(next, count);
  return next;
}

inline uint8_t take_byte(ReadPosition& position) {
  return static_cast<uint8_t>(take_little_endian(position, 1));
}

inline int8_t take_signed_byte(ReadPosition& position) {
  return static_cast<int8_t>(take_byte(position));
}

inline uint16_t take_word(ReadPosition& position) {  // little-endian
  return static_cast<uint16_t>(take_little_endian(position, 2));
}

inline uint32_t take_dword(ReadPosition& position) { return take_little_endian(position, 4); }  // little-endian
