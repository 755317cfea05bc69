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

uint32_t animation_offset();
// Runs the program code in this process as the image of another executable: for the rest of
// the run, animation_offset() gives that image's value (the capture tool does this for
// --program). The next program start forgets it.
void load_animation_offset(uint32_t value);
// The 24 marker bytes, read from this program's own slot. The marker is spelled out nowhere
// else in a program, so a packer finds exactly one of it in the image.
const char* animation_offset_marker();
