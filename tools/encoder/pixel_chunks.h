#pragma once
// The pixel chunk codings. Each writes the chunk's data (without its 6-byte header) to `out` and
// returns false when it cannot express the change, so the caller can try another.
#include <cstdint>
#include <vector>

#include "tools/encoder/line_coder.h"

struct PixelScratch {
  LineCoderScratch line;
  std::vector<LinePacket> packets;
  std::vector<LinePacket> other_packets;
  std::vector<uint8_t> skippable;
};

struct PictureChange {
  const uint8_t* before = nullptr;  // null: nothing on screen can be relied on
  const uint8_t* after = nullptr;
  int width = 0;
  int height = 0;
};

bool encode_byte_run(const PictureChange& change, PixelScratch& scratch, std::vector<uint8_t>& out);
bool encode_delta_fli(const PictureChange& change, PixelScratch& scratch, std::vector<uint8_t>& out);
bool encode_delta_flc(const PictureChange& change, PixelScratch& scratch, std::vector<uint8_t>& out);
void encode_literal(const PictureChange& change, std::vector<uint8_t>& out);

bool row_changed(const PictureChange& change, int y);
bool picture_is_black(const uint8_t* pixels, int width, int height);
