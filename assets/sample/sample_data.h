#pragma once
// The built-in sample: 8-bit unsigned mono PCM, 128 the zero level, no header. The build makes it
// from the chime synthesiser in this folder.
#include <cstddef>
#include <cstdint>

constexpr size_t SAMPLE_BYTES = 40380;
// The rate the chime was written for. Nothing is stored with the data: whoever plays the sample
// passes this rate to the player.
constexpr uint16_t SAMPLE_RATE_HZ = 11025;

extern const uint8_t SAMPLE_DATA[SAMPLE_BYTES];
