#pragma once
// RGB pictures laid out for the FFmpeg libraries' scaler. It reads and writes lines in whole
// groups of pixels: its SIMD path from YUV 4:2:0 into RGB24 writes up to 15 pixels past the end
// of a line, and its RGB readers load 16 bytes at a time. A tightly packed picture ends where its
// memory ends, so its last line is overrun, on the heap; a picture placed inside a larger one
// (a letterboxed frame) has its neighbours overwritten at the end of every line. Each line here
// has room to spare after it, and the pictures go in and out by copying their lines.
#include <cstdint>
#include <vector>

struct ScalerPicture {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one line to the next: 3 a pixel and the room the scaler overruns
  std::vector<uint8_t> bytes;
};

// Sizes `s` for width x height; its bytes are left as they were, or zero where new.
void shape_scaler_picture(ScalerPicture& s, int width, int height);

// The part of `rgb` (3 bytes a pixel, `rgb_width` pixels a line) at (x, y), of the scaler
// picture's size, copied in.
void copy_into_scaler_picture(const std::vector<uint8_t>& rgb, int rgb_width, int x, int y, ScalerPicture& s);

// The scaler picture copied into `rgb` (of `rgb_width` pixels a line) with its top left at (x, y).
void copy_out_of_scaler_picture(const ScalerPicture& s, std::vector<uint8_t>& rgb, int rgb_width, int x, int y);
