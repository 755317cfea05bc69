#pragma once
// The animation slot: where the flic begins inside the program's own executable. The build (and
// `flictool pack`) writes the length of the executable image into this slot after linking, so
// the value is read at run time from a marked constant rather than fixed at compile time. The
// tools find the slot in an image by its marker (flic/animation_slot_finder.h).
#include <cstddef>
#include <cstdint>

constexpr size_t ANIMATION_OFFSET_MARKER_BYTES = 24;

struct AnimationOffsetSlot {
  char marker[ANIMATION_OFFSET_MARKER_BYTES];  // the marker text and its NUL
  uint32_t value;  // little-endian file offset of the flic; 0 in an image that was never packed
};
static_assert(sizeof(AnimationOffsetSlot) == ANIMATION_OFFSET_MARKER_BYTES + 4);

// The slot's value, unless the run was started as the image of another executable (the capture
// tool's --program, a test's stand-in image): then the offset its start handed over.
uint32_t animation_offset();
// The 24 marker bytes, read from this program's own slot. The marker is spelled out nowhere
// else in a program, so a packer finds exactly one of it in the image.
const char* animation_offset_marker();
