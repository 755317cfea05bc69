/*
 * Builds unexhausted positions at offset 0 and derives later ones by advancing a copy.
 */
#include "flic/read_position.h"

ReadPosition read_position(const uint8_t* base, uint32_t length) {
  return ReadPosition{base, length, 0, false};
}

ReadPosition position_after(const ReadPosition& position, uint32_t count) {
  ReadPosition next = position;
  advance(next, count);
  return next;
}
