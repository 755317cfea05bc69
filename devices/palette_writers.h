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

// Runs of entries into the DAC in one call, one run after the other, each as OUT 3C8h with the
// run's first entry and then OUT 3C9h with red, green and blue, entry by entry: a run past entry
// 255 goes on at entry 0. `shift` is COMPONENTS_8_BIT or COMPONENTS_6_BIT. The platform loads
// the runs in one call and services the machine only where an event falls due inside them.
void write_color_runs(const DacEntryRun* runs, int count, uint8_t shift);

// The same into a palette array of PALETTE_ARRAY_BYTES, as the DAC would hold them.
void store_colors(uint8_t* palette, uint16_t first, const uint8_t* triples, int16_t count,
                  uint8_t shift);
