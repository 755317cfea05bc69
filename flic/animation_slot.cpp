#include "flic/animation_slot.h"

#include "platform/program_context.h"

// volatile: the compiler must not fold the value, which the packer changes inside the file.
extern "C" __attribute__((used)) volatile const AnimationOffsetSlot GLIMMERHOLD_ANIMATION_SLOT = {
    "GLIMMERHOLD:ANIM-OFFSET", 0};

uint32_t animation_offset() {
  const uint32_t handed = program_animation_offset();
  return handed != 0 ? handed : GLIMMERHOLD_ANIMATION_SLOT.value;
}

const char* animation_offset_marker() {
  static char copy[ANIMATION_OFFSET_MARKER_BYTES];
  // Copied byte by byte because the slot is volatile; every call returns the same static buffer.
  for (size_t i = 0; i < ANIMATION_OFFSET_MARKER_BYTES; ++i) copy[i] = GLIMMERHOLD_ANIMATION_SLOT.marker[i];
  return copy;
}
