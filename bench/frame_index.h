#pragma once
// The frame records of a flic held in memory, walked from frame 1 by the player's walker, so a
// benchmark can hand the bodies to the decoders without any file reading in between.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flic/flic_source.h"

struct IndexedFrame {
  const uint8_t* body;  // the bytes after the 16-byte frame header
  uint32_t length;
  uint16_t chunks;
};

struct FrameIndex {
  FlicHeader header;
  std::vector<IndexedFrame> frames;  // frames 1 to `frames`, without the ring frame
  uint64_t body_bytes;
  uint32_t largest_body;
};

// False when `flic` is not a flic or one of its frame records is bad or cut short, as the
// walker of records finds them.
bool index_frames(const std::vector<uint8_t>& flic, FrameIndex& index);

// The same frames with their colour chunks left out, so that the pixel decoders can be timed
// apart from the DAC's ports. The new bodies live in `storage`.
FrameIndex without_colour_chunks(const FrameIndex& index,
                                 std::vector<std::vector<uint8_t>>& storage);
