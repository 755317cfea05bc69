#pragma once
// Paletted pictures as DEC sixel images, enlarged by nearest neighbour on the way.
//
//   ESC P 9;1;0 q          1:1 pixels, bits left at 0 leave what is under them
//   " 1;1;W;H              raster attributes: pixel aspect 1:1, the image's size
//   # r;2;R;G;B            colour register r in percent (0..100) of red, green, blue
//   # r                    draw the next sixels in register r
//   ? .. ~                 a sixel: one column of six pixels, bit 0 on top, plus 63
//   ! n c                  sixel c n times
//   $                      back to the left edge of the band (the next colour over it)
//   -                      down to the next band of six rows
//   ESC \                  the end
//
// The registers are the DAC's 256 colours, defined in each image for the colours it uses, so
// the image is the DAC's picture exactly (64 levels map onto distinct percents). DAC entries
// of one colour share a register: a picture faded most of the way to black needs only a few
// passes over each band.
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/picture_fit.h"

// An 8-bit paletted picture with its DAC (256 entries of three 6-bit components).
struct IndexedPicture {
  const uint8_t* pixels;  // width * height indices, rows top to bottom
  int width;
  int height;
  const uint8_t* dac;
};

// Which source pixel each pixel of the enlarged picture shows.
struct PixelScale {
  int source_width;
  int source_height;
  int width;
  int height;
  std::vector<int> source_column;  // for each x of the enlarged picture
  std::vector<int> source_row;     // for each y
};

void prepare_pixel_scale(PixelScale& scale, int source_width, int source_height, int width,
                         int height);

// Kept from one image to the next, so encoding allocates nothing in the steady state. Every
// sixel is back at 0 between images.
struct SixelWork {
  std::vector<uint8_t> bits;  // 256 registers x the part's width: the band's sixels
  std::vector<int> first;     // per register: the leftmost and rightmost column it has in the band
  std::vector<int> last;
};

// The DAC's 6-bit component as a sixel percent.
int sixel_percent(uint8_t component);

// Appends one sixel image of `part` (in pixels of the enlarged picture) of `picture` enlarged
// by `scale`. The image is drawn where the terminal's cursor is.
void append_sixel_image(const IndexedPicture& picture, const PixelScale& scale,
                        const PictureRect& part, SixelWork& work, std::string& out);
