#pragma once
// Where a flic is drawn: its size and the surface position of its top-left pixel. This is all
// the chunk decoders know of the flic; the player takes it from its open flic, the tools from
// the flic they hold.
#include <cstdint>

#include "devices/display.h"

struct FlicPlacement {
  int16_t width;     // the flic's columns
  int16_t height;    // the flic's rows
  int16_t origin_x;  // surface column of the flic's column 0
  int16_t origin_y;  // surface row of the flic's row 0
};

// Half the 16-bit difference, rounded toward zero: (318 - 321) / 2 is -1.
inline int16_t centred_origin(int16_t surface_size, int16_t flic_size) {
  const auto difference = static_cast<int16_t>(surface_size - flic_size);
  return static_cast<int16_t>(difference / 2);
}

// The flic in the middle of the surface; negative origins when it is larger.
inline FlicPlacement centred_placement(int16_t width, int16_t height, const DisplaySurface& surface) {
  return FlicPlacement{width, height, centred_origin(surface_width(surface), width),
                       centred_origin(surface_height(surface), height)};
}
