#include "devices/palette_writers.h"

#include "platform/ports.h"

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

void write_colors_256(const DisplaySurface&, uint16_t first, const uint8_t* triples,
                      int16_t count) {
  write_colors(first, triples, count, 2);
}

void write_colors_64(const DisplaySurface&, uint16_t first, const uint8_t* triples,
                     int16_t count) {
  write_colors(first, triples, count, 0);
}
