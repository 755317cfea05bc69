/*
 * Moves 8, 16 and 32-bit values between integers and bytes, low byte first whatever the host's own
 * order. Appends grow a vector, while stores overwrite bytes that must already exist, such as a
 * count reserved earlier.
 */
#pragma once
// Little-endian stores into and loads from byte buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

inline void append_u8(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
}

// Only the low 16 bits are kept: 0x12345 is written as 45 23.
inline void append_u16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void append_u32(std::vector<uint8_t>& out, uint32_t value) {
  append_u16(out, value & 0xFFFF);
  append_u16(out, value >> 16);
}

inline void store_u16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void store_u32(uint8_t* at, uint32_t value) {
  store_u16(at, value & 0xFFFF);
  store_u16(at + 2, value >> 16);
}

inline uint16_t load_u16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t load_u32(const uint8_t* at) {
  return static_cast<uint32_t>(load_u16(at)) | (static_cast<uint32_t>(load_u16(at + 2)) << 16);
}
