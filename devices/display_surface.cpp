#include "devices/display_surface.h"

DisplaySurface memory_surface(uint8_t* pixels, int16_t width, int16_t height) {
  DisplaySurface surface{};
  surface.pixels = pixels;
  surface.width = width;
  surface.height = height;
  return surface;
}

int16_t surface_width(const DisplaySurface& surface) { return surface.width; }

int16_t surface_height(const DisplaySurface& surface) { return surface.height; }

uint16_t clip_span(const DisplaySurface& surface, int16_t& x, const int16_t& y, int16_t& count) {
  // The end is formed in 16 bits like every coordinate, so a span reaching past 32767 wraps
  // negative and is dropped rather than drawn at the far left.
  const int16_t end = static_cast<int16_t>(x + count);
  if (y < 0 || y >= surface.height) return 0;
  if (end < 0) return 0;
  if (x >= surface.width) return 0;
  if (x < 0) {
    count = end;
    x = 0;
  }
  if (end > surface.width) count = static_cast<int16_t>(count - (end - surface.width));
  return count < 0 ? 0 : 1;
}

uint8_t* surface_pixel_address(const DisplaySurface& surface, int16_t x, int16_t y) {
  return surface.pixels + static_cast<int32_t>(y) * surface.width + x;
}
