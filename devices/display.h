#pragma once
// The drawing target of the flic player and the span primitives that reach its pixels: a linear
// frame of one palette index per pixel, rows top to bottom, `width` bytes apart, with the place
// its colours go. The program's display is mode-13h memory (320x200) whose colours are the VGA
// DAC, loaded through its ports; the tools draw onto a memory surface of a flic's own size that
// keeps its palette in an array of its own, so offsets are formed in 32 bits.
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/pc.h"
#include "base/result_code.h"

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

// Stores for the spans. Most runs of a flic are a few pixels long, where a call to memset or
// memcpy costs more than the stores themselves; these write short spans with a few 16-, 8-, 4- or
// byte stores that overlap at the end and never touch a byte outside the span. A pattern gives
// byte i of a span byte i mod 8 of itself, which the overlapping last stores keep only where the
// pattern repeats every byte, or every two bytes over an even count. Up to 256 bytes (the longest
// run of any packet) the loops stay here, since a compiler that knows so short a bound may
// expand a library call into a string instruction that starts slowly.

constexpr uint64_t BYTES_OF_ONE = 0x0101010101010101ull;
constexpr uint64_t WORDS_OF_ONE = 0x0001000100010001ull;
constexpr uint32_t SHORT_SPAN_BYTES = 256;  // longer spans go to the library's block routines

static_assert(std::endian::native == std::endian::little, "the stores put the low bytes first");

inline void store_bytes(uint8_t* target, uint64_t value, uint32_t bytes) {
  std::memcpy(target, &value, bytes);  // little-endian: the low bytes go first
}

inline void store_16(uint8_t* target, uint64_t pattern) {
  store_bytes(target, pattern, 8);
  store_bytes(target + 8, pattern, 8);
}

// Any count; with a pattern of pairs only an even one.
inline void store_pattern(uint8_t* target, uint64_t pattern, uint32_t count) {
  if (count >= 16) {
    for (uint32_t at = 0; at + 16 < count; at += 16) store_16(target + at, pattern);
    store_16(target + count - 16, pattern);
  } else if (count >= 8) {
    store_bytes(target, pattern, 8);
    store_bytes(target + count - 8, pattern, 8);
  } else if (count >= 4) {
    store_bytes(target, pattern, 4);
    store_bytes(target + count - 4, pattern, 4);
  } else if (count != 0) {  // 1 to 3 bytes without a branch on which
    target[0] = static_cast<uint8_t>(pattern);
    target[count / 2] = static_cast<uint8_t>(pattern >> (8 * (count / 2)));
    target[count - 1] = static_cast<uint8_t>(pattern >> (8 * (count - 1)));
  }
}

inline void fill_bytes(uint8_t* target, uint8_t value, uint32_t count) {
  if (count > SHORT_SPAN_BYTES) {
    std::memset(target, value, count);
  } else {
    store_pattern(target, value * BYTES_OF_ONE, count);
  }
}

// `count` is even; the low byte of `pair` goes first.
inline void fill_pairs(uint8_t* target, uint16_t pair, uint32_t count) {
  store_pattern(target, pair * WORDS_OF_ONE, count);
}

// Copies `bytes` (at most 16) through a local, so a piece may overlap the one before.
inline void copy_piece(uint8_t* target, const uint8_t* source, uint32_t bytes) {
  uint8_t piece[16];
  std::memcpy(piece, source, bytes);
  std::memcpy(target, piece, bytes);
}

// `source` and `target` do not overlap.
inline void copy_bytes(uint8_t* target, const uint8_t* source, uint32_t count) {
  if (count > SHORT_SPAN_BYTES) {
    std::memcpy(target, source, count);
  } else if (count >= 16) {
    for (uint32_t at = 0; at + 16 < count; at += 16) copy_piece(target + at, source + at, 16);
    copy_piece(target + count - 16, source + count - 16, 16);
  } else if (count >= 8) {
    copy_piece(target, source, 8);
    copy_piece(target + count - 8, source + count - 8, 8);
  } else if (count >= 4) {
    copy_piece(target, source, 4);
    copy_piece(target + count - 4, source + count - 4, 4);
  } else if (count != 0) {
    target[0] = source[0];
    target[count / 2] = source[count / 2];
    target[count - 1] = source[count - 1];
  }
}

// The span primitives: the only way the flic decoders reach pixels, and the one place where
// drawing is cut at the surface edges. The decoders' whole-line paths draw with the stores above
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
