#include "frontends/terminal_paint.h"

#include <cstring>

namespace {

constexpr char32_t UNKNOWN_GLYPH = 0xFFFFFFFF;

struct PenState {
  bool known;
  uint8_t fg[3];
  uint8_t bg[3];
  int row;     // where the terminal's cursor is; -1 when not known
  int column;
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Glyphs every terminal draws one cell wide. After any other one the cursor position is set
// again, so a terminal that draws it wider cannot shift the rest of the row.
bool surely_narrow(char32_t c) { return c < 0x2600; }

void append_cursor_position(std::string& out, int row, int column) {
  out += "\x1b[";
  append_decimal(out, row + 1);
  out += ';';
  append_decimal(out, column + 1);
  out += 'H';
}

void move_to(std::string& out, PenState& pen, int row, int column) {
  if (pen.row == row && pen.column == column) return;
  append_cursor_position(out, row, column);
  pen.row = row;
  pen.column = column;
}

void set_colours(std::string& out, PenState& pen, TerminalColours colours,
                 const TerminalCell& cell) {
  bool fg_same = pen.known && std::memcmp(pen.fg, cell.fg, 3) == 0;
  bool bg_same = pen.known && std::memcmp(pen.bg, cell.bg, 3) == 0;
  // A space shows no foreground: keep whatever pen is up.
  if (cell.glyph == U' ') fg_same = pen.known;
  if (fg_same && bg_same) return;
  out += "\x1b[";
  if (!fg_same) {
    append_sgr_colour(colours, false, cell.fg, out);
    std::memcpy(pen.fg, cell.fg, 3);
  }
  if (!bg_same) {
    if (!fg_same) out += ';';
    append_sgr_colour(colours, true, cell.bg, out);
    std::memcpy(pen.bg, cell.bg, 3);
  }
  out += 'm';
  pen.known = true;
}

void put_cell(std::string& out, PenState& pen, TerminalColours colours, const TerminalGrid& grid,
              int row, int column, const TerminalCell& cell) {
  move_to(out, pen, row, column);
  set_colours(out, pen, colours, cell);
  append_utf8(out, cell.glyph);
  bool wraps = column + 1 >= grid.columns;
  if (wraps || !surely_narrow(cell.glyph)) {
    pen.row = -1;  // at the right edge the terminal's cursor stays put until the next character
  } else {
    pen.column = column + 1;
  }
}

// The cell as the terminal will show it: both colours its nearest, and a half block whose halves
// became one colour a space.
TerminalCell reduced_cell(TerminalColours colours, const TerminalCell& cell) {
  if (colours == TerminalColours::DIRECT) return cell;
  TerminalCell out = cell;
  reduce_to_terminal(colours, out.fg);
  reduce_to_terminal(colours, out.bg);
  if (out.glyph == U' ' || (out.glyph == UPPER_HALF_BLOCK && std::memcmp(out.fg, out.bg, 3) == 0)) {
    out.glyph = U' ';
    std::memcpy(out.fg, out.bg, 3);
  }
  return out;
}

bool same_size(const TerminalGrid& a, const TerminalGrid& b) {
  return a.columns == b.columns && a.rows == b.rows && a.cells.size() == b.cells.size();
}

}  // namespace

void forget_terminal_contents(TerminalPainter& painter) {
  painter.shown.columns = 0;
  painter.shown.rows = 0;
  painter.shown.cells.clear();
  painter.cursor_known = false;
}

void paint_terminal(TerminalPainter& painter, const TerminalGrid& wanted,
                    const TerminalCursor& cursor, std::string& out) {
  if (!same_size(painter.shown, wanted)) {
    painter.shown.columns = wanted.columns;
    painter.shown.rows = wanted.rows;
    painter.shown.cells.assign(wanted.cells.size(), TerminalCell{UNKNOWN_GLYPH, {}, {}});
    painter.cursor_known = false;
  }
  size_t start = out.size();
  PenState pen{};
  pen.row = -1;
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      size_t at = static_cast<size_t>(row) * wanted.columns + column;
      TerminalCell cell = reduced_cell(painter.colours, wanted.cells[at]);
      if (same_cell(cell, painter.shown.cells[at])) continue;
      if (out.size() == start) out += "\x1b[?2026h\x1b[?25l";  // synchronized update begins
      put_cell(out, pen, painter.colours, wanted, row, column, cell);
      painter.shown.cells[at] = cell;
    }
  }
  bool cells_sent = out.size() != start;
  const TerminalCursor& was = painter.shown_cursor;
  bool cursor_same = painter.cursor_known && was.visible == cursor.visible &&
                     (!cursor.visible || (was.row == cursor.row && was.column == cursor.column));
  if (!cells_sent && cursor_same) return;
  if (!cells_sent) out += "\x1b[?2026h";
  if (cursor.visible) {
    append_cursor_position(out, cursor.row, cursor.column);
    out += "\x1b[?25h";
  } else {
    out += "\x1b[?25l";
  }
  out += "\x1b[?2026l";
  painter.shown_cursor = cursor;
  painter.cursor_known = true;
}
