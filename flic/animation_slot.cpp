#include "flic/animation_slot.h"

#include "platform/program_globals.h"

// volatile: the compiler must not fold the value, which the packer changes inside the file.
extern "C" __attribute__((used)) volatile const AnimationOffsetSlot GLIMMERHOLD_ANIMATION_SLOT = {
    "GLIMMERHOLD:ANIM-OFFSET", 0};

namespace {

// The value load_animation_offset gave for the run in progress; none at the start of a run.
struct LoadedOffset {
  bool loaded;
  uint32_t value;
};
constexpr LoadedOffset NOTHING_LOADED = {false, 0};
LoadedOffset g_loaded = NOTHING_LOADED;
ProgramGlobal g_loaded_global(g_loaded, NOTHING_LOADED);

}  // namespace

uint32_t animation_offset() { return g_loaded.loaded ? g_loaded.value : GLIMMERHOLD_ANIMATION_SLOT.value; }

void load_animation_offset(uint32_t value) { g_loaded = {true, value}; }

const char* animation_offset_marker() {
  static char copy[ANIMATION_OFFSET_MARKER_BYTES];
  for (size_t i = 0; i < ANIMATION_OFFSET_MARKER_BYTES; ++i) copy[i] = GLIMMERHOLD_ANIMATION_SLOT.marker[i];
  return copy;
}
