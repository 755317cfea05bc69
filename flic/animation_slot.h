#pragma once
// The animation slot: where the flic begins inside the program's own executable. The build (and
// `flictool pack`) writes the length of the executable image into this slot after linking, so
// the value is read at run time from a marked constant rather than fixed at compile time. The
// tools find the slot in an image by its marker, the one way every one of them finds it.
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

enum class SlotFound : uint8_t {
  ONE,        // `offset` is the slot
  NONE,       // no whole copy of the marker (with its 4 value bytes) in the image
  AMBIGUOUS,  // several copies, and the image's ELF symbol table does not name one of them
};

struct SlotSearch {
  SlotFound found;
  size_t offset;  // of the marker's first byte in the image
};

// The slot of a program image: the one whole copy of the marker. The marker's text may also
// land in an image wherever code compares against it, so where it occurs more than once the
// copy that the image's ELF symbol table names as the slot's object is the slot.
SlotSearch find_animation_slot(const uint8_t* image, size_t size);
// The value stored in the slot found at `slot`.
uint32_t slot_value(const uint8_t* image, size_t slot);

// Where the flic begins in a file's bytes: 0 when they begin with a flic header, else the value
// of a program image's slot when that points at a flic header, else 0 (opening the flic then
// reports what is wrong).
uint32_t locate_flic(const uint8_t* bytes, size_t size);
