#include "flic/animation_offset.h"

// volatile: the compiler must not fold the value, which the packer changes inside the file.
extern "C" __attribute__((used)) volatile const AnimationOffsetSlot GLIMMERHOLD_ANIMATION_SLOT = {
    "GLIMMERHOLD:ANIM-OFFSET", 0};

uint32_t animation_offset() { return GLIMMERHOLD_ANIMATION_SLOT.value; }
