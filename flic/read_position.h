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

ReadPosition read_position(const uint8_t* base, uint32_t length);

// The position `count` bytes further on (a copy; the original is not moved).
ReadPosition position_after(const ReadPosition& position, uint32_t count);

uint32_t bytes_left(const ReadPosition& position);
const uint8_t* position_address(const ReadPosition& position);

// Steps over `count` bytes; past the end it stops there and marks the position exhausted.
void advance(ReadPosition& position, uint32_t count);

uint8_t take_byte(ReadPosition& position);
int8_t take_signed_byte(ReadPosition& position);
uint16_t take_word(ReadPosition& position);  // little-endian
uint32_t take_dword(ReadPosition& position);  // little-endian
