#pragma once
// One frame record: the chunks that turn the picture and palette on screen into the next ones.
#include <cstdint>
#include <vector>

#include "tools/encoder/flic_frame.h"
#include "tools/encoder/pixel_chunks.h"

struct FrameCoderScratch {
  PixelScratch pixels;
  std::vector<uint8_t> color;
  std::vector<uint8_t> best;
  std::vector<uint8_t> candidate;
};

struct FrameChange {
  const uint8_t* palette_before = nullptr;  // null: the whole palette is written
  const uint8_t* palette_after = nullptr;
  PictureChange picture;  // picture.before null: the whole picture is written
};

// Appends the frame record for `change` to `out` and counts what it holds into `stats`.
void code_frame(const FrameChange& change, FlicKind kind, FrameCoderScratch& scratch,
                std::vector<uint8_t>& out, FlicEncoderStats& stats);
