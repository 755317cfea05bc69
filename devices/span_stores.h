#pragma once
// The store kit behind the span primitives and the decoders' whole-row paths. Most runs of a
// flic are a few pixels long, where a call to memset or memcpy costs more than the stores
// themselves; these write short spans with a few 16-, 8-, 4- or byte stores that overlap at the
// end and never touch a byte outside the span. A pattern gives byte i of a span byte i mod 8 of
// itself, which the overlapping last stores keep only where the pattern repeats every byte, or
// every two bytes over an even count. Up to 256 bytes (the longest run of any packet) the loops
// stay here, since a compiler that knows so short a bound may expand a library call into a
// string instruction that starts slowly.
#include <bit>
#include <cstdint>
#include <cstring>

constexpr uint64_t BYTES_OF_ONE = 0x0101010101010101ull;
constexpr uint64_t WORDS_OF_ONE = 0x0001000100010001ull;
constexpr uint32_t SHORT_SPAN_BYTES = 256;  // longer spans go to the library's block routines

static_assert(std::endian::native == std::endian::little, "the stores put the low bytes first");

inline void store_bytes(uint8_t* target, uint64_t value, uint32_t bytes) {
  std::memcpy(target, &value, bytes);  // little-endian: the low bytes go first
}

inline void store_16(uint8_t* target, uint64_t pattern) {
  store_bytes(target, pattern, 8);
  store_bytes(target + 8, pattern, 8);
}

// Any count; with a pattern of pairs only an even one.
inline void store_pattern(uint8_t* target, uint64_t pattern, uint32_t count) {
  if (count >= 16) {
    for (uint32_t at = 0; at + 16 < count; at += 16) store_16(target + at, pattern);
    store_16(target + count - 16, pattern);
  } else if (count >= 8) {
    store_bytes(target, pattern, 8);
    store_bytes(target + count - 8, pattern, 8);
  } else if (count >= 4) {
    store_bytes(target, pattern, 4);
    store_bytes(target + count - 4, pattern, 4);
  } else if (count != 0) {  // 1 to 3 bytes without a branch on which
    target[0] = static_cast<uint8_t>(pattern);
    target[count / 2] = static_cast<uint8_t>(pattern >> (8 * (count / 2)));
    target[count - 1] = static_cast<uint8_t>(pattern >> (8 * (count - 1)));
  }
}

inline void fill_bytes(uint8_t* target, uint8_t value, uint32_t count) {
  if (count > SHORT_SPAN_BYTES) {
    std::memset(target, value, count);
  } else {
    store_pattern(target, value * BYTES_OF_ONE, count);
  }
}

// `count` is even; the low byte of `pair` goes first.
inline void fill_pairs(uint8_t* target, uint16_t pair, uint32_t count) {
  store_pattern(target, pair * WORDS_OF_ONE, count);
}

// Copies `bytes` (at most 16) through a local, so a piece may overlap the one before.
inline void copy_piece(uint8_t* target, const uint8_t* source, uint32_t bytes) {
  uint8_t piece[16];
  std::memcpy(piece, source, bytes);
  std::memcpy(target, piece, bytes);
}

// `source` and `target` do not overlap.
inline void copy_bytes(uint8_t* target, const uint8_t* source, uint32_t count) {
  if (count > SHORT_SPAN_BYTES) {
    std::memcpy(target, source, count);
  } else if (count >= 16) {
    for (uint32_t at = 0; at + 16 < count; at += 16) copy_piece(target + at, source + at, 16);
    copy_piece(target + count - 16, source + count - 16, 16);
  } else if (count >= 8) {
    copy_piece(target, source, 8);
    copy_piece(target + count - 8, source + count - 8, 8);
  } else if (count >= 4) {
    copy_piece(target, source, 4);
    copy_piece(target + count - 4, source + count - 4, 4);
  } else if (count != 0) {
    target[0] = source[0];
    target[count / 2] = source[count / 2];
    target[count - 1] = source[count - 1];
  }
}
