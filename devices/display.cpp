/*
 * Switches the adapter into mode 13h for playback and back again, carrying the mode found at
 * opening in the surface itself between the two calls.
 */
#include "devices/display.h"

#include "platform/bios.h"
#include "platform/video_memory.h"

uint16_t set_video_mode(uint8_t mode) {
  bios_set_video_mode(mode);
  return 1;
}

uint8_t get_video_mode() { return bios_get_video_mode(); }

ResultCode open_display(DisplaySurface& surface) {
  // Cleared first, so after a failed open is_open is 0 and close_display leaves the video mode
  // alone.
  surface = DisplaySurface{};
  surface.saved_mode = get_video_mode();
  // Reading the mode back is the only proof that the adapter has mode 13h at all.
  if (set_video_mode(VIDEO_MODE_13H) != 0 && get_video_mode() == VIDEO_MODE_13H) {
    surface.is_open = 1;
    surface.width = static_cast<int16_t>(MODE_13H_WIDTH);
    surface.height = static_cast<int16_t>(MODE_13H_HEIGHT);
    surface.pixels = video_memory_a000();
    return RESULT_SUCCESS;
  }
  set_video_mode(static_cast<uint8_t>(surface.saved_mode));
  return RESULT_DISPLAY_FAILED;
}

void close_display(DisplaySurface& surface) {
  if (surface.is_open == 0) return;
  set_video_mode(static_cast<uint8_t>(surface.saved_mode));
  surface = DisplaySurface{};
}
