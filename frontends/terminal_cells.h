#pragma once
// The monitor picture as terminal character cells: the text screen cell for cell (code page 437
// as Unicode, colours from the attribute palette and the DAC), mode 13h as half blocks whose two
// colours are averages of the source pixels they cover.
#include <cstdint>
#include <vector>

#include "frontends/area_scale.h"
#include "platform/vga_render.h"

constexpr char32_t UPPER_HALF_BLOCK = U'\u2580';

struct TerminalCell {
  char32_t glyph;  // drawn in `fg` on `bg`; a space shows only `bg`
  uint8_t fg[3];
  uint8_t bg[3];
};

struct TerminalGrid {
  int columns;
  int rows;
  std::vector<TerminalCell> cells;  // rows top to bottom
};

struct TerminalCursor {
  bool visible;
  int row;
  int column;
};

// What building a grid works with, kept from one picture to the next.
struct TerminalGridWork {
  ScreenPicture picture;
  AreaScaler scaler;
  std::vector<uint8_t> reduced;
};

bool same_cell(const TerminalCell& a, const TerminalCell& b);

// A grid of black spaces.
void clear_terminal_grid(TerminalGrid& grid, int columns, int rows);

// Fills a grid of the terminal's size with the picture of `state`, centred, black around it.
// `cell_width`/`cell_height` are the terminal's cell size in pixels (0 when unknown).
void build_terminal_grid(const ScreenState& state, int columns, int rows, int cell_width,
                         int cell_height, TerminalGridWork& work, TerminalGrid& grid,
                         TerminalCursor& cursor);

// The half-block cells of an RGB picture already reduced to `width` x `height` pixels (height
// even), placed at (x, y) cells in the grid.
void put_half_blocks(const uint8_t* rgb, int width, int height, int x, int y, TerminalGrid& grid);
