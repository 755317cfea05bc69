#pragma once
// Where the monitor picture goes on a host display. Both VGA modes fill the same 400 scan lines
// (mode 13h shows each of its 200 lines twice) and a 4:3 screen, so the picture keeps its size
// across mode switches, as on a VGA monitor.
#include <cstdint>

constexpr int SCAN_LINES = 400;

struct PictureRect {
  int x;
  int y;
  int width;
  int height;
};

// The largest 4:3 rectangle centred in a `width` x `height` area. Its height is a whole
// multiple of the 400 scan lines when that multiple still fills at least 90 % of the height
// that fits, so every scan line gets the same number of host lines; otherwise it fills the area.
PictureRect fit_picture(int width, int height);

// The size to enlarge a `source_width` x `source_height` picture to, by whole factors with
// nearest-neighbour, before it is smoothed down onto `target`: crisp pixels and even lines at
// any target size.
struct PrescaleSize {
  int width;
  int height;
};
PrescaleSize prescale_size(int source_width, int source_height, const PictureRect& target);

// The window size to open with: 4:3, a whole multiple of the 400 lines that fits the usable
// desktop height, at least 640x480.
PictureRect initial_window_size(int desktop_width, int desktop_height);

// The picture in half-block cells on a terminal of `columns` x `rows` cells, each cell
// `cell_width` x `cell_height` pixels (0 when the terminal does not say; a cell is then taken as
// twice as high as wide). x/y/width in cells, height in half cells (always even).
PictureRect fit_half_blocks(int columns, int rows, int cell_width, int cell_height);

// The mode-13h picture as pixels on a terminal whose pixel area is `width` x `height`, drawn
// from cell corners `cell_width` x `cell_height` pixels apart: the largest 4:3 rectangle, its
// height a whole multiple of the `source_height` lines when that still fills 90 % of it, its
// width a whole multiple of `source_width` when that keeps 4:3 within 3 %; centred, its corner
// on a cell corner (x and y in pixels from the area's corner).
PictureRect fit_terminal_pixels(int width, int height, int cell_width, int cell_height,
                                int source_width, int source_height);
