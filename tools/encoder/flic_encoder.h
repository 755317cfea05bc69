#pragma once
// Writes FLI and FLC files. Each frame is given as a whole picture with its palette; the encoder
// works out what changed since the previous frame and stores it in the fewest bytes it finds.
#include <cstdint>
#include <vector>

#include "base/result_code.h"
#include "tools/encoder/flic_frame.h"
#include "tools/encoder/frame_coder.h"

// An encoding in progress. `speed` is jiffies (1/70 s) for FLI and milliseconds for FLC.
struct FlicEncoder {
  FlicKind kind = FlicKind::FLI;
  uint32_t speed = 0;
  int16_t width = 0;
  int16_t height = 0;
  bool open = false;
  uint32_t frame_count = 0;
  uint32_t frame1_size = 0;
  std::vector<uint8_t> first_palette;
  std::vector<uint8_t> first_pixels;
  std::vector<uint8_t> last_palette;
  std::vector<uint8_t> last_pixels;
  std::vector<uint8_t> bytes;  // header and frame records written so far
  FlicEncoderStats stats;
  FrameCoderScratch scratch;
};

ResultCode begin_flic(FlicEncoder& encoder, FlicKind kind, uint32_t speed, int16_t width,
                      int16_t height);
ResultCode add_flic_frame(FlicEncoder& encoder, const FlicFrame& frame);
// Appends the ring frame, completes the header and moves the whole file into `out`. The encoder
// is closed afterwards, whatever the result.
ResultCode finish_flic(FlicEncoder& encoder, std::vector<uint8_t>& out);

// All of the above for frames held in memory.
ResultCode encode_flic(const std::vector<FlicFrame>& frames, FlicKind kind, uint32_t speed,
                       std::vector<uint8_t>& out, FlicEncoderStats* stats = nullptr);
