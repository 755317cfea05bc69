#pragma once
// The tools' finder of the animation slot in a program image: the one way every tool finds it
// (the packer patches it, capture and the readers take the flic's place from it). The program
// itself never looks for its slot; it reads its own.
#include <cstddef>
#include <cstdint>

#include "flic/animation_slot.h"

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
