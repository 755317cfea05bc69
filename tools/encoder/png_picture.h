#pragma once
// PNG pictures as frames for the encoder: indexed PNGs keep their indices and palette; true-colour
// ones are given palette indices that stay put from one frame to the next wherever a colour
// carries on, so the encoder sees only the pixels and entries that really change.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/encoder/encoder_result.h"
#include "tools/encoder/flic_frame.h"

constexpr ResultCode PNG_UNREADABLE = -40;
constexpr ResultCode PNG_TOO_MANY_COLOURS = -41;
constexpr ResultCode PNG_TOO_LARGE = -42;  // wider or taller than 32767

struct PngPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;  // indexed: one per pixel
  std::vector<uint8_t> palette;  // indexed: 768 values 0..63 (entries past the PLTE are 0)
  std::vector<uint8_t> rgb;      // true colour: 3 bytes per pixel, 8-bit components
};

// Reads a PNG file. `error` gets a one-line reason on failure.
ResultCode read_png_picture(const std::string& path, PngPicture& picture, std::string& error);

// Colour to palette index of the frame before, for true-colour pictures.
struct ColourAssignment {
  std::unordered_map<uint32_t, uint8_t> index_of;  // 6-bit RGB packed as r << 12 | g << 6 | b
  std::vector<uint8_t> palette;  // entries no colour uses any more keep their old values
};

// Makes a frame of a picture. Components go from 8 to 6 bits by dropping the two low bits; more
// than 256 colours after that is PNG_TOO_MANY_COLOURS.
ResultCode picture_to_frame(const PngPicture& picture, ColourAssignment& assignment,
                            FlicFrame& frame);
