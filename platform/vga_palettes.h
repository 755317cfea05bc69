#pragma once
// The palettes the VGA BIOS loads with a mode set.
#include <cstdint>

// Mode 03h: the 64 EGA colours in DAC entries 0..63, the other entries black.
void load_text_mode_palette(uint8_t dac[768]);
// Mode 13h: 16 EGA colours, 16 greys, 216 hues in nine ramps of 24, 8 black.
void load_mode_13h_palette(uint8_t dac[768]);
// Attribute controller palette registers 0..15 after a text mode set.
extern const uint8_t DEFAULT_ATTRIBUTE_PALETTE[16];
