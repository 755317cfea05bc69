#pragma once
// Resizing an RGB picture by area: every output pixel is the average of the source area it
// covers, weighted by how much of each source pixel lies inside. Whole-number enlargements stay
// exact copies of the source pixels; reductions average.
#include <cstdint>
#include <vector>

struct RgbImage {
  int width;
  int height;
  std::vector<uint8_t> rgb;  // width * height * 3
};

void scale_by_area(const uint8_t* rgb, int width, int height, int out_width, int out_height,
                   RgbImage& out);
