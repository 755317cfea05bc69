#include "flic/animation_offset.h"

// volatile: the compiler must not fold the value, which the packer changes inside the file.
extern "C" __attribute__((used)) volatile const AnimationOffsetSlot GLIMMERHOLD_ANIMATION_SLOT = {
    "GLIMMERHOLD:ANIM-OFFSET", 0};

namespace {
bool g_loaded = false;
uint32_t g_loaded_value = 0;
}  // namespace

uint32_t animation_offset() { return g_loaded ? g_loaded_value : GLIMMERHOLD_ANIMATION_SLOT.value; }

void load_animation_offset(uint32_t value) {
  g_loaded = true;
  g_loaded_value = value;
}

const char* animation_offset_marker() {
  static char copy[ANIMATION_OFFSET_MARKER_BYTES];
  for (size_t i = 0; i < ANIMATION_OFFSET_MARKER_BYTES; ++i) copy[i] = GLIMMERHOLD_ANIMATION_SLOT.marker[i];
  return copy;
}
