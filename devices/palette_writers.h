#pragma once
// Loading runs of colour triples into a surface's palette: the VGA DAC through its write index
// and data ports for the display, or the memory surface's own array. Either keeps 6 bits of
// each component, and entry numbers wrap at 256.
#include <cstdint>

#include "devices/display.h"
#include "platform/ports.h"

// How far each component is shifted down to reach the DAC's 6 bits.
constexpr uint8_t COMPONENTS_8_BIT = 2;  // 0..255: the two low bits are dropped
constexpr uint8_t COMPONENTS_6_BIT = 0;  // 0..63: written unchanged

// Loads `count` entries from `first` on from `count` RGB triples into the DAC.
void write_colors_256(uint16_t first, const uint8_t* triples, int16_t count);
void write_colors_64(uint16_t first, const uint8_t* triples, int16_t count);

// Runs of entries into the DAC in one call, each loaded as the writers above load it, one run
// after the other; `shift` is COMPONENTS_8_BIT or COMPONENTS_6_BIT.
void write_color_runs(const DacEntryRun* runs, int count, uint8_t shift);

// The same into a palette array of PALETTE_ARRAY_BYTES, as the DAC would hold them.
void store_colors(uint8_t* palette, uint16_t first, const uint8_t* triples, int16_t count,
                  uint8_t shift);

// Into the surface's own palette when it has one, else into the DAC.
inline void load_colors(const DisplaySurface& surface, uint16_t first, const uint8_t* triples,
                        int16_t count, uint8_t shift) {
  if (surface.palette != nullptr) {
    store_colors(surface.palette, first, triples, count, shift);
  } else if (shift == COMPONENTS_8_BIT) {
    write_colors_256(first, triples, count);
  } else {
    write_colors_64(first, triples, count);
  }
}
