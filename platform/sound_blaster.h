#pragma once
// Sound Blaster DSP state of the virtual PC.
#include <cstdint>

struct SoundBlaster {
  uint16_t base_port;  // 0 when the machine has no card
};
