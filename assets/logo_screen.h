#pragma once
// The text screen shown while the palette fades back from white: 25 rows of 80 character and
// attribute pairs, laid out exactly like colour text memory at B800:0000.
#include <cstddef>
#include <cstdint>

constexpr size_t LOGO_SCREEN_BYTES = 4000;

extern const uint8_t LOGO_SCREEN[4000];
