#pragma once
// The "Glimmerhold" chime: three rising bell strikes for the three syllables, a low bell chord
// that holds, and faint sparkles over it. Deterministic: the same bytes on every build.
#include <cstddef>
#include <cstdint>

// Fills `out` with `count` samples at `rate_hz`, 8-bit unsigned, 128 the zero level. The loudest
// positive peak becomes 255 and the loudest negative one 0; the first and last samples are 128.
void synthesise_chime(uint8_t* out, size_t count, uint32_t rate_hz);
