#pragma once
// Decoding a flic frame by frame onto a memory surface of its own size, for the tools: from an
// all-zero picture and palette, each frame is handed over with the DAC's palette after it.
#include <cstdint>
#include <vector>

#include "base/result_code.h"
#include "devices/playback_devices.h"
#include "flic/flic_source.h"

constexpr int64_t MEMORY_SURFACE_MAX_PIXELS = 64 * 1024 * 1024;

struct MemoryPlayback {
  FlicReader reader;
  PlaybackDevices devices;  // only `display` is used: the memory surface
  std::vector<uint8_t> pixels;
  uint8_t palette[768];     // the DAC after the last frame, 0..63 each
  uint32_t frames_decoded;
};

// Opens the flic at `file_offset` of `path` and prepares a zero picture of its size and a zero
// DAC. RESULT_NOT_FLIC also for a flic whose size is not a drawable picture.
ResultCode open_memory_playback(MemoryPlayback& playback, const char* path, uint32_t file_offset);
// Decodes the next frame record and reads the DAC back into `palette`.
ResultCode decode_next_frame(MemoryPlayback& playback);
void close_memory_playback(MemoryPlayback& playback);

// The 256 DAC entries through the read index and data ports.
void read_dac(uint8_t palette[768]);
