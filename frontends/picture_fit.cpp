/*
 * Works out where a 4:3 picture goes in a window, on a desktop or on a terminal, in integer sizes.
 * The fits take the largest height the area allows, may snap it down to whole multiples of the
 * source lines, then derive the width and centre the result. Empty areas give an all-zero
 * rectangle.
 */
#include "frontends/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int SNAP_PERCENT = 90;

// Rounds to the nearest whole: 480 gives 640, 200 gives 267.
int width_for_height(int height) { return (height * 4 + 1) / 3; }

int ceil_div(int a, int b) { return (a + b - 1) / b; }

}  // namespace

PictureRect fit_picture(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0, 0, 0};
  int fit_height = std::min(height, width * 3 / 4);
  int whole = fit_height / SCAN_LINES * SCAN_LINES;
  // For 1920x1080, 800 is under 90 % of 1080, so the height stays 1080 and the width is 1440.
  int h = (whole > 0 && whole * 100 >= fit_height * SNAP_PERCENT) ? whole : fit_height;
  int w = std::min(width, width_for_height(h));
  return {(width - w) / 2, (height - h) / 2, w, h};
}

PrescaleSize prescale_size(int source_width, int source_height, const PictureRect& target) {
  if (source_width <= 0 || source_height <= 0) return {0, 0};
  // Rounding up keeps the enlarged picture at least as large as the target: 320x200 for 1440x1080
  // takes factors 5 and 6, giving 1600x1200.
  int fx = std::max(1, ceil_div(target.width, source_width));
  int fy = std::max(1, ceil_div(target.height, source_height));
  return {source_width * fx, source_height * fy};
}

PictureRect initial_window_size(int desktop_width, int desktop_height) {
  // Leave room for the desktop's panels and the window frame.
  int usable = std::min(desktop_height * 9 / 10, desktop_width * 3 / 4);
  int h = std::max(usable / SCAN_LINES * SCAN_LINES, 480);
  return {0, 0, width_for_height(h), h};
}

PictureRect fit_half_blocks(int columns, int rows, int cell_width, int cell_height) {
  if (columns <= 0 || rows <= 0) return {0, 0, 0, 0};
  // Height of one half cell over the width of a cell.
  double pixel_aspect = 1.0;
  if (cell_width > 0 && cell_height > 0) pixel_aspect = cell_height / 2.0 / cell_width;
  // width cells * 1 : height half cells * pixel_aspect = 4 : 3
  int w = columns;
  int half_rows = static_cast<int>(std::lround(w * 3.0 / (4.0 * pixel_aspect)));
  // Too tall, so the rows decide: 80x24 with square half cells wants 60, gets 48 and narrows to 64
  // columns.
  if (half_rows > rows * 2) {
    half_rows = rows * 2;
    w = std::min(columns, static_cast<int>(std::lround(half_rows * 4.0 * pixel_aspect / 3.0)));
  }
  half_rows = std::max(2, half_rows / 2 * 2);
  w = std::max(1, w);
  return {(columns - w) / 2, (rows - half_rows / 2) / 2, w, half_rows};
}

PictureRect fit_terminal_pixels(int width, int height, int cell_width, int cell_height,
                                int source_width, int source_height) {
  if (width <= 0 || height <= 0 || cell_width <= 0 || cell_height <= 0) return {0, 0, 0, 0};
  int h = std::min(height, width * 3 / 4);
  int whole = h / source_height * source_height;
  if (whole > 0 && whole * 100 >= h * SNAP_PERCENT) h = whole;
  int w = std::min(width, width_for_height(h));
  int columns = (w + source_width / 2) / source_width;
  int even = columns * source_width;
  // For w 933 and source width 320, 960 is 27 off, within 3 %, and is taken if the area is that
  // wide.
  if (columns > 0 && even <= width && std::abs(even - w) * 100 <= w * 3) w = even;
  h = std::max(h, 1);
  w = std::max(w, 1);
  int x = (width - w) / 2 / cell_width * cell_width;
  int y = (height - h) / 2 / cell_height * cell_height;
  return {x, y, w, h};
}
