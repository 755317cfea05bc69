#include "devices/display.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/video_memory.h"

void copy_span(const DisplaySurface& surface, int16_t x, int16_t y, const uint8_t* source,
               int16_t count) {
  const int16_t unclipped_x = x;
  if (clip_span(surface, x, y, count) == 0) return;
  if (count == 0) return;
  std::memcpy(surface_pixel_address(surface, x, y), source + (x - unclipped_x),
              static_cast<size_t>(count));
}

void fill_span(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value, int16_t count) {
  if (clip_span(surface, x, y, count) == 0) return;
  if (count == 0) return;
  std::memset(surface_pixel_address(surface, x, y), value & 0xFF, static_cast<size_t>(count));
}

static void store_pair_word(uint8_t* target, uint16_t word) {
  target[0] = static_cast<uint8_t>(word & 0xFF);
  target[1] = static_cast<uint8_t>(word >> 8);
}

void fill_span_pairs(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t pair,
                     int16_t pairs) {
  const int16_t x0 = x;
  int16_t count = static_cast<int16_t>(2 * pairs);
  if (clip_span(surface, x, y, count) == 0) return;
  // An odd number of pixels cut off at the left puts the high byte first.
  const bool swapped = ((x - x0) & 1) != 0;
  const uint16_t word =
      swapped ? static_cast<uint16_t>((pair >> 8) | ((pair & 0xFF) << 8)) : pair;
  uint8_t* target = surface_pixel_address(surface, x, y);
  int16_t left = count;
  for (; left >= 2; left = static_cast<int16_t>(left - 2), target += 2) {
    store_pair_word(target, word);
  }
  if (left == 1) *target = static_cast<uint8_t>(word & 0xFF);
}

void put_pixel(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
  *surface_pixel_address(surface, x, y) = static_cast<uint8_t>(value & 0xFF);
}

uint16_t set_video_mode(uint8_t mode) {
  bios_set_video_mode(mode);
  return 1;
}

uint8_t get_video_mode() { return bios_get_video_mode(); }

ResultCode open_display(DisplaySurface& surface) {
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
