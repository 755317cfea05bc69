/*
 * Turns a screen state into a grid of coloured character cells. build_terminal_grid clears the
 * grid, then either copies text memory cell by cell or renders mode 13h, scales it to fit and
 * packs two pixel rows into each row of cells. Both paths store a cell of one plain colour as a
 * space with equal colours, so same_cell finds such cells equal whichever way they arose. cell_at
 * returns null outside the grid, which is how a small terminal cuts the picture off.
 */
#include "frontends/terminal_cells.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"
#include "frontends/picture_fit.h"

namespace {

constexpr uint8_t FULL_BLOCK = 0xDB;
constexpr uint8_t BLINK_BIT = 0x80;

void set_rgb(uint8_t out[3], const uint8_t* rgb) { std::memcpy(out, rgb, 3); }

}  // namespace

void clear_terminal_grid(TerminalGrid& grid, int columns, int rows) {
  grid.columns = columns;
  grid.rows = rows;
  TerminalCell black{U' ', {0, 0, 0}, {0, 0, 0}};
  grid.cells.assign(static_cast<size_t>(columns) * rows, black);
}

namespace {

TerminalCell* cell_at(TerminalGrid& grid, int row, int column) {
  if (row < 0 || column < 0 || row >= grid.rows || column >= grid.columns) return nullptr;
  return &grid.cells[static_cast<size_t>(row) * grid.columns + column];
}

TerminalCell text_cell(const ScreenState& state, uint8_t ch, uint8_t attribute) {
  TerminalCell cell{};
  int fg = attribute & 0x0F;
  // Bits 4 to 6 are the background and bit 7 is blink: 0x9E is foreground 14 on background 1,
  // blinking.
  int bg = (attribute >> 4) & 0x07;
  // In the dark phase the character takes its background's colour, which the test further down
  // turns into a space.
  if ((attribute & BLINK_BIT) != 0 && !state.blink_on) fg = bg;
  attribute_colour(state, fg, cell.fg);
  attribute_colour(state, bg, cell.bg);
  cell.glyph = CP437_TO_UNICODE[ch];
  // A full block is its foreground colour edge to edge, which a space in that colour shows
  // exactly whatever the terminal's font does with the block glyph.
  if (ch == FULL_BLOCK) {
    set_rgb(cell.bg, cell.fg);
    cell.glyph = U' ';
  }
  if (cell.glyph == U'\u00A0' || std::memcmp(cell.fg, cell.bg, 3) == 0) cell.glyph = U' ';
  // A space shows no foreground, so it copies the background; otherwise two cells that look the
  // same would compare as different.
  if (cell.glyph == U' ') set_rgb(cell.fg, cell.bg);
  return cell;
}

void build_text(const ScreenState& state, TerminalGrid& grid, TerminalCursor& cursor) {
  // With 20 columns to spare the text starts at column 10. A grid that is too small starts at 0
  // and loses the right and bottom edges.
  int x0 = grid.columns > TEXT_COLUMNS ? (grid.columns - TEXT_COLUMNS) / 2 : 0;
  int y0 = grid.rows > TEXT_ROWS ? (grid.rows - TEXT_ROWS) / 2 : 0;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      TerminalCell* out = cell_at(grid, y0 + row, x0 + column);
      if (out == nullptr) continue;
      // Each character takes two bytes, the code and then its attribute.
      size_t at = static_cast<size_t>(row * TEXT_COLUMNS + column) * 2;
      *out = text_cell(state, state.memory[at], state.memory[at + 1]);
    }
  }
  cursor.row = y0 + state.cursor_row;
  cursor.column = x0 + state.cursor_column;
  // The cursor is hidden when it falls in the part that was cut off.
  cursor.visible = cursor.row < grid.rows && cursor.column < grid.columns;
}

void build_mode_13h(const ScreenState& state, int cell_width, int cell_height,
                    TerminalGridWork& work, TerminalGrid& grid) {
  ScreenPicture& picture = work.picture;
  render_mode_13h(state, picture);
  // The height counts half cells, two to a row, while x and y are used as whole cells.
  PictureRect fit = fit_half_blocks(grid.columns, grid.rows, cell_width, cell_height);
  prepare_area_scaler(work.scaler, picture.width, picture.height, fit.width, fit.height);
  scale_source_rows(work.scaler, picture.rgb.data(), 0, picture.height - 1);
  work.reduced.resize(size_t(fit.width) * fit.height * 3);
  scale_output_rows(work.scaler, 0, fit.height - 1, work.reduced.data(), size_t(fit.width) * 3,
                    PixelLayout::RGB24);
  put_half_blocks(work.reduced.data(), fit.width, fit.height, fit.x, fit.y, grid);
}

}  // namespace

bool same_cell(const TerminalCell& a, const TerminalCell& b) {
  return a.glyph == b.glyph && std::memcmp(a.fg, b.fg, 3) == 0 && std::memcmp(a.bg, b.bg, 3) == 0;
}

void put_half_blocks(const uint8_t* rgb, int width, int height, int x, int y, TerminalGrid& grid) {
  // Cell row 3 shows pixel rows 6 and 7, the upper as foreground and the lower as background. The
  // last row of an odd height is not drawn.
  for (int row = 0; row < height / 2; ++row) {
    const uint8_t* top = rgb + static_cast<size_t>(row * 2) * width * 3;
    const uint8_t* bottom = top + static_cast<size_t>(width) * 3;
    for (int column = 0; column < width; ++column) {
      TerminalCell* out = cell_at(grid, y + row, x + column);
      if (out == nullptr) continue;
      set_rgb(out->fg, top + column * 3);
      set_rgb(out->bg, bottom + column * 3);
      out->glyph = std::memcmp(out->fg, out->bg, 3) == 0 ? U' ' : UPPER_HALF_BLOCK;
    }
  }
}

void build_terminal_grid(const ScreenState& state, int columns, int rows, int cell_width,
                         int cell_height, TerminalGridWork& work, TerminalGrid& grid,
                         TerminalCursor& cursor) {
  // Clearing comes first because neither path writes the margins around a centred picture.
  clear_terminal_grid(grid, columns, rows);
  // Mode 13h leaves the cursor hidden like this; only the text path sets it again.
  cursor = TerminalCursor{false, 0, 0};
  if (state.mode == 0x13) {
    build_mode_13h(state, cell_width, cell_height, work, grid);
  } else {
    build_text(state, grid, cursor);
  }
}
