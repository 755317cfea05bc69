#pragma once
// Stage 2 of the show: the devices opened, the executable read once, the keyboard emptied, the
// animation behind the image played once, everything closed again.
#include <cstdint>

#include "base/result_code.h"

constexpr uint32_t PREREAD_CHUNK_BYTES = 64000;

// Not negative when every frame was shown; -10 when a key ended playback; other negative codes
// on failures. Mode 13h is still set when it returns.
ResultCode run_animation_stage(const char* program_path);
