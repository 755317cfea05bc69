#pragma once
// The drawing target of the flic player: a linear frame of one palette index per pixel, rows
// top to bottom, `width` bytes apart. The program's display is mode-13h memory (320x200); the
// tools draw onto a memory surface of a flic's own size, so offsets are formed in 32 bits.
#include <cstdint>

struct DisplaySurface {
  uint8_t* pixels;  // top-left pixel
  int16_t width;    // pixels per row, also the distance from one row to the next
  int16_t height;
  uint16_t saved_mode;  // BIOS video mode active before the display was opened
  uint16_t is_open;
};

// A surface over memory that the caller owns (width x height bytes); no video mode involved.
DisplaySurface memory_surface(uint8_t* pixels, int16_t width, int16_t height);

int16_t surface_width(const DisplaySurface& surface);
int16_t surface_height(const DisplaySurface& surface);

// Cuts a span of `count` pixels from (x, y) to the surface. Returns 1 when a span (possibly of
// count 0) remains, with x and count rewritten to its visible part; 0 when nothing is to be
// drawn, in which case nothing is written back. y is never changed.
uint16_t clip_span(const DisplaySurface& surface, int16_t& x, const int16_t& y, int16_t& count);

// Address of pixel (x, y); the caller has clipped.
uint8_t* surface_pixel_address(const DisplaySurface& surface, int16_t x, int16_t y);
