#pragma once
// True-colour pictures brought down to the VGA's 256 palette entries of 6 bits a component.
// libimagequant chooses the palette, from one picture or from the colours of every picture of
// the flic; the pixels are then mapped onto it here, to the nearest entry or with Floyd-Steinberg
// error diffusion, so that one picture always gives the same indices and the deltas between
// frames stay as small as the pictures allow.
#include <cstdint>
#include <vector>

#include "base/result_code.h"
#include "tools/encoder/flic_frame.h"
#include "tools/encoder/png_picture.h"

struct liq_attr;

struct Quantiser {
  liq_attr* attributes = nullptr;
  std::vector<uint64_t> counts;   // pixels of each 6-bit colour of every picture, for one palette
  bool dither = false;
  int colours = 256;
  std::vector<uint8_t> palette;   // 768 values 0..63; the entries past `used` are 0
  int used = 0;
  std::vector<uint16_t> nearest;  // for each colour cut to 6 bits a component: its entry + 1
};

ResultCode start_quantiser(Quantiser& q, int colours, bool dither);
void free_quantiser(Quantiser& q);

// The distinct colours of a true-colour picture once cut to 6 bits, counted up to `limit` + 1.
int count_colours(const PngPicture& picture, int limit);

// One palette for many pictures: each is added, then the palette is made once.
ResultCode add_to_palette(Quantiser& q, const PngPicture& picture);
ResultCode finish_palette(Quantiser& q);
bool has_palette(const Quantiser& q);

// A palette for this picture alone. Its entries are put where the nearest entries of the
// palette before were, so the pixels that keep their colour keep their index.
ResultCode palette_for_picture(Quantiser& q, const PngPicture& picture);

// The picture in the palette made last.
void remap_picture(Quantiser& q, const PngPicture& picture, FlicFrame& frame);
