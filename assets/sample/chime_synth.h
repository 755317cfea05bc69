#pragma once
// The "Glimmerhold" chime: three rising bell strikes for the three syllables, a low bell chord
// that holds, and faint sparkles over it. Deterministic: the same bytes on every build.
#include <cstddef>
#include <cstdint>

// Fills `out` with `count` samples at `rate_hz`, 8-bit unsigned, 128 the zero level, loud enough
// that both 0 and 255 occur (a few samples of the stronger peak are clipped). The first and last
// samples are 128.
void synthesise_chime(uint8_t* out, size_t count, uint32_t rate_hz);
