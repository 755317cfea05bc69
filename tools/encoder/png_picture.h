#pragma once
// Pictures as frames for the encoder. A PNG of any kind is read here: indexed PNGs keep their
// indices and palette; grey, 16-bit and alpha ones become 8-bit RGB, alpha laid over black. GIF
// and video frames arrive in the same record. True-colour pictures are given palette indices
// that stay put from one frame to the next wherever a colour carries on, so the encoder sees only
// the pixels and entries that really change.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result_code.h"
#include "tools/encoder/flic_frame.h"
#include "tools/encoder/input_budget.h"

struct PngPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;  // indexed: one per pixel
  std::vector<uint8_t> palette;  // indexed: 768 values 0..63 (entries past the PLTE are 0)
  std::vector<uint8_t> rgb;      // true colour: 3 bytes per pixel, 8-bit components
};

// Reads a PNG file, or one held in memory. `error` gets a one-line reason on failure; a picture
// of more pixels than the budget allows is PNG_TOO_LARGE, refused before its pixels are read.
ResultCode read_png_picture(const std::string& path, PngPicture& picture, std::string& error,
                            const InputBudget& budget = {});
ResultCode read_png_memory(const uint8_t* data, size_t size, PngPicture& picture, std::string& error,
                           const InputBudget& budget = {});

// The picture as 8-bit RGB, 3 bytes a pixel; an indexed one through its palette.
std::vector<uint8_t> picture_rgb(const PngPicture& picture);

// Colour to palette index of the frame before, for true-colour pictures.
struct ColourAssignment {
  std::unordered_map<uint32_t, uint8_t> index_of;  // 6-bit RGB packed as r << 12 | g << 6 | b
  std::vector<uint8_t> palette;  // entries no colour uses any more keep their old values
};

// Makes a frame of a picture. Components go from 8 to 6 bits by dropping the two low bits; more
// than 256 colours after that is PNG_TOO_MANY_COLOURS.
ResultCode picture_to_frame(const PngPicture& picture, ColourAssignment& assignment,
                            FlicFrame& frame);
