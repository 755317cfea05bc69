#pragma once
// The 16 bytes at the start of every frame record.
#include <cstdint>

constexpr uint32_t FRAME_HEADER_BYTES = 16;
constexpr uint16_t FRAME_MAGIC = 0xF1FA;

struct FrameHeader {
  int32_t size;     // the whole record, these 16 bytes included
  uint16_t magic;   // FRAME_MAGIC
  uint16_t chunks;  // chunks in the body
};

FrameHeader decode_frame_header(const uint8_t bytes[FRAME_HEADER_BYTES]);
