/*
 * Passes colour runs straight to the port layer, or stores triples as six-bit components in a
 * palette array.
 */
#include "devices/palette_writers.h"

#include "base/pc.h"
#include "platform/ports.h"

// The DAC keeps the low 6 bits of each component it is given.
constexpr uint8_t DAC_COMPONENT_MASK = 0x3F;

void write_color_runs(const DacEntryRun* runs, int count, uint8_t shift) {
  port_out_dac_runs(runs, count, shift);
}

void store_colors(uint8_t* palette, uint16_t first, const uint8_t* triples, int16_t count,
                  uint8_t shift) {
  for (int16_t i = 0; i < count; ++i) {
    // From first 254, the third triple lands in entry 0.
    uint8_t* entry = palette + ((first + i) & 0xFF) * 3;
    for (int component = 0; component < 3; ++component) {
      // Shift 2 turns 255 into 63; shift 0 turns 64 into 0.
      entry[component] = static_cast<uint8_t>((triples[component] >> shift) & DAC_COMPONENT_MASK);
    }
    triples += 3;
  }
}
