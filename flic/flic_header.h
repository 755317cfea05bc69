#pragma once
// The 128-byte header at the start of a flic file, as far as the player uses it.
#include <cstdint>

constexpr uint32_t FLIC_HEADER_BYTES = 128;
constexpr uint16_t FLI_MAGIC = 0xAF11;
constexpr uint16_t FLC_MAGIC = 0xAF12;
// FLI frames follow the header directly; FLI speeds count jiffies of 1/70 s.
constexpr uint32_t FLI_FRAME1_OFFSET = 128;
constexpr int32_t FLI_JIFFIES_PER_SECOND = 70;

struct FlicHeader {
  uint32_t size;            // length of the whole flic; not used by the player
  uint16_t magic;           // FLI_MAGIC or FLC_MAGIC
  uint16_t frames;          // frames, not counting the ring frame
  int16_t width;
  int16_t height;
  uint16_t depth;
  uint16_t flags;
  uint32_t speed;           // frame interval; milliseconds once the flic is opened
  uint32_t frame1_offset;   // from the start of the flic
  uint32_t frame2_offset;   // 0 when unset
};

// Takes the fields out of the header's bytes (little-endian).
FlicHeader decode_flic_header(const uint8_t bytes[FLIC_HEADER_BYTES]);
