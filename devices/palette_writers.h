#pragma once
// Loading runs of colour triples into the VGA DAC through its write index and data ports.
#include <cstdint>

#include "base/pc.h"
#include "devices/display_surface.h"

// Loads `count` entries from `first` on (entry numbers wrap at 256) from `count` RGB triples.
// The surface is not consulted; it is there so both writers share one type.
using PaletteWriter = void (*)(const DisplaySurface& surface, uint16_t first,
                               const uint8_t* triples, int16_t count);

// Components 0..255, brought to the DAC's 6 bits by dropping the two low bits.
void write_colors_256(const DisplaySurface& surface, uint16_t first, const uint8_t* triples,
                      int16_t count);
// Components 0..63, written unchanged.
void write_colors_64(const DisplaySurface& surface, uint16_t first, const uint8_t* triples,
                     int16_t count);
