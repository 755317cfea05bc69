#pragma once
// ANIMATION_OFFSET: where the flic begins inside the program's own executable. The build (and
// `flictool pack`) writes the length of the executable image into this slot after linking, so the
// value is read at run time from a marked constant rather than fixed at compile time.
#include <cstdint>

constexpr char ANIMATION_OFFSET_MARKER[24] = "GLIMMERHOLD:ANIM-OFFSET";

struct AnimationOffsetSlot {
  char marker[24];
  uint32_t value;  // little-endian file offset of the flic; 0 in an image that was never packed
};

uint32_t animation_offset();
