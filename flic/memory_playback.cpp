/*
 * Opens a flic onto a zeroed pixel buffer, then decodes one record per call and copies the DAC
 * into the palette. Decoding needs a successful open first. The DAC sits behind ports, outside the
 * playback, so interleaving two playbacks would mix their palettes.
 */
#include "flic/memory_playback.h"

#include <cstring>

#include "devices/palette_writers.h"
#include "flic/frame_loader.h"
#include "platform/ports.h"

void read_dac(uint8_t palette[768]) {
  port_out(VGA_DAC_READ_INDEX, 0);
  // The DAC moves to the next entry after three reads, so one index write covers all 256.
  for (int i = 0; i < 768; ++i) palette[i] = port_in(VGA_DAC_DATA);
}

static void clear_dac() {
  const uint8_t zeros[768] = {};
  write_colors_64(DisplaySurface{}, 0, zeros, 256);
}

ResultCode open_memory_playback(MemoryPlayback& playback, const char* path, uint32_t file_offset) {
  playback.devices = PlaybackDevices{};
  playback.frames_decoded = 0;
  std::memset(playback.palette, 0, sizeof playback.palette);
  const ResultCode result = open_flic_source_at(&playback.reader, path, file_offset);
  if (result < 0) return result;
  const int16_t width = playback.reader.header.width;
  const int16_t height = playback.reader.header.height;
  // 8192 x 8192 just fits the limit; 8193 x 8192 does not.
  if (width <= 0 || height <= 0 || int64_t{width} * height > MEMORY_SURFACE_MAX_PIXELS) {
    close_flic_source(playback.reader);
    return RESULT_NOT_FLIC;
  }
  playback.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The display points into `pixels`, which must not be resized while it is in use.
  playback.devices.display = memory_surface(playback.pixels.data(), width, height);
  center_flic_on_surface(playback.reader, playback.devices.display);
  clear_dac();
  return RESULT_SUCCESS;
}

ResultCode decode_next_frame(MemoryPlayback& playback) {
  const ResultCode result = load_next_frame(playback.reader, playback.devices, 1);
  // A failure keeps the previous palette and count.
  if (result < 0) return result;
  read_dac(playback.palette);
  ++playback.frames_decoded;
  return RESULT_SUCCESS;
}

void close_memory_playback(MemoryPlayback& playback) {
  close_flic_source(playback.reader);
  playback.devices = PlaybackDevices{};
  playback.pixels.clear();
}
