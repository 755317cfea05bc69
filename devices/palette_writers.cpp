#include "devices/palette_writers.h"

#include "base/pc.h"
#include "platform/ports.h"

// The DAC keeps the low 6 bits of each component it is given.
constexpr uint8_t DAC_COMPONENT_MASK = 0x3F;

// The index is written again before every entry, so a run past entry 255 goes on at entry 0.
static void write_colors(uint16_t first, const uint8_t* triples, int16_t count, int shift) {
  for (int16_t i = 0; i < count; ++i) {
    port_out(VGA_DAC_WRITE_INDEX, static_cast<uint8_t>((first + i) & 0xFF));
    for (int component = 0; component < 3; ++component) {
      port_out(VGA_DAC_DATA, static_cast<uint8_t>(triples[component] >> shift));
    }
    triples += 3;
  }
}

void write_colors_256(uint16_t first, const uint8_t* triples, int16_t count) {
  write_colors(first, triples, count, COMPONENTS_8_BIT);
}

void write_colors_64(uint16_t first, const uint8_t* triples, int16_t count) {
  write_colors(first, triples, count, COMPONENTS_6_BIT);
}

void store_colors(uint8_t* palette, uint16_t first, const uint8_t* triples, int16_t count,
                  uint8_t shift) {
  for (int16_t i = 0; i < count; ++i) {
    uint8_t* entry = palette + ((first + i) & 0xFF) * 3;
    for (int component = 0; component < 3; ++component) {
      entry[component] = static_cast<uint8_t>((triples[component] >> shift) & DAC_COMPONENT_MASK);
    }
    triples += 3;
  }
}
