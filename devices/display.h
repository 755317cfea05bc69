#pragma once
// The drawing target of the flic player and the span primitives that reach its pixels: a linear
// frame of one palette index per pixel, rows top to bottom, `width` bytes apart, with the place
// its colours go. The program's display is mode-13h memory (320x200) whose colours are the VGA
// DAC, loaded through its ports; the tools draw onto a memory surface of a flic's own size that
// keeps its palette in an array of its own, so offsets are formed in 32 bits.
#include <cstdint>

#include "base/pc.h"
#include "base/result_code.h"
#include "devices/span_stores.h"

constexpr int PALETTE_ARRAY_BYTES = 768;  // 256 entries of red, green, blue, 0..63 each

struct DisplaySurface {
  uint8_t* pixels;      // top-left pixel
  int16_t width;        // pixels per row, also the distance from one row to the next
  int16_t height;
  uint8_t* palette;     // PALETTE_ARRAY_BYTES of the surface's own colours; null: the VGA DAC
  uint16_t saved_mode;  // BIOS video mode active before the display was opened
  uint16_t is_open;
};

// A surface over memory that the caller owns (width x height bytes, and `palette` when not
// null); no video mode involved.
inline DisplaySurface memory_surface(uint8_t* pixels, int16_t width, int16_t height,
                                     uint8_t* palette = nullptr) {
  DisplaySurface surface{};
  surface.pixels = pixels;
  surface.width = width;
  surface.height = height;
  surface.palette = palette;
  return surface;
}

// The accessors and the clipping below run for every span a decoder draws: they live here so
// they inline.

inline int16_t surface_width(const DisplaySurface& surface) { return surface.width; }
inline int16_t surface_height(const DisplaySurface& surface) { return surface.height; }

// Cuts a span of `count` pixels from (x, y) to the surface. Returns 1 when a span (possibly of
// count 0) remains, with x and count rewritten to its visible part; 0 when nothing is to be
// drawn, in which case nothing is written back. y is never changed.
inline uint16_t clip_span(const DisplaySurface& surface, int16_t& x, const int16_t& y, int16_t& count) {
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

// The first pixel of row y when the row is on the surface, else null: a decoder that has it may
// draw any span of that row which it has checked against the width.
inline uint8_t* surface_row(const DisplaySurface& surface, int16_t y) {
  if (y < 0 || y >= surface.height) return nullptr;
  return surface.pixels + static_cast<int32_t>(y) * surface.width;
}

// Address of pixel (x, y); the caller has clipped.
inline uint8_t* surface_pixel_address(const DisplaySurface& surface, int16_t x, int16_t y) {
  return surface.pixels + static_cast<int32_t>(y) * surface.width + x;
}

// The span primitives: the only way the flic decoders reach pixels, and the one place where
// drawing is cut at the surface edges. The decoders' whole-line paths draw with the store kit
// directly, where a line lies on the surface, and come here for everything at an edge.

// Copies `count` bytes from `source` to the span at (x, y). Pixels cut off at the left edge take
// their source bytes with them, so every pixel that is drawn keeps its position.
inline void copy_span(const DisplaySurface& surface, int16_t x, int16_t y, const uint8_t* source,
                      int16_t count) {
  const int16_t unclipped_x = x;
  if (clip_span(surface, x, y, count) == 0) return;
  copy_bytes(surface_pixel_address(surface, x, y), source + (x - unclipped_x),
             static_cast<uint32_t>(count));
}

// Sets `count` pixels from (x, y) to the low byte of `value`.
inline void fill_span(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value,
                      int16_t count) {
  if (clip_span(surface, x, y, count) == 0) return;
  fill_bytes(surface_pixel_address(surface, x, y), static_cast<uint8_t>(value & 0xFF),
             static_cast<uint32_t>(count));
}

// Sets 2 x `pairs` pixels from (x, y) alternately to the low and the high byte of `pair`,
// starting with the low byte at x; clipping removes pixels and never shifts the pattern.
inline void fill_span_pairs(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t pair,
                            int16_t pairs) {
  const int16_t x0 = x;
  int16_t count = static_cast<int16_t>(2 * pairs);
  if (clip_span(surface, x, y, count) == 0) return;
  // An odd number of pixels cut off at the left puts the high byte first.
  const bool swapped = ((x - x0) & 1) != 0;
  const uint16_t word =
      swapped ? static_cast<uint16_t>((pair >> 8) | ((pair & 0xFF) << 8)) : pair;
  uint8_t* target = surface_pixel_address(surface, x, y);
  const auto even = static_cast<uint32_t>(count & ~1);
  fill_pairs(target, word, even);
  if ((count & 1) != 0) target[even] = static_cast<uint8_t>(word & 0xFF);
}

// Sets one pixel to the low byte of `value` when (x, y) is on the surface.
inline void put_pixel(const DisplaySurface& surface, int16_t x, int16_t y, uint16_t value) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
  *surface_pixel_address(surface, x, y) = static_cast<uint8_t>(value & 0xFF);
}

// The display: mode 13h entered for the animation, the previous video mode given back after.

// BIOS video service: set a mode (always answers 1; the BIOS reports nothing) and read it back.
uint16_t set_video_mode(uint8_t mode);
uint8_t get_video_mode();

// 0 with the surface on mode-13h memory and the DAC, or RESULT_DISPLAY_FAILED when the adapter
// did not enter the mode (the previous mode is then set again and only `saved_mode` is kept).
ResultCode open_display(DisplaySurface& surface);
// Restores the saved mode and clears the surface; does nothing for a surface that is not open.
void close_display(DisplaySurface& surface);
