#pragma once
// The records the encoder is fed with and reports in.
#include <cstdint>
#include <vector>

enum class FlicKind : uint8_t { FLI, FLC };

// One picture: palette is 768 values 0..63 (red, green, blue per entry), pixels width x height
// palette indices, top row first.
struct FlicFrame {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> pixels;
};

// What the encoder chose, counted over all frame records including the ring frame.
struct FlicEncoderStats {
  uint32_t records = 0;
  uint32_t empty_records = 0;
  uint32_t largest_record = 0;
  uint32_t chunks_of_type[17] = {};  // indexed by chunk type
};
