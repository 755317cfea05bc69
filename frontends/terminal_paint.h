#pragma once
// Turns a wanted grid of cells into the bytes that bring the terminal from what it shows now to
// that grid: only changed cells are sent, colours in the terminal's own depth, the cursor moved to
// where the BIOS cursor stands.
#include <string>

#include "frontends/terminal_cells.h"
#include "frontends/terminal_colour.h"

struct TerminalPainter {
  TerminalColours colours;
  TerminalGrid shown;  // what the terminal shows, in its colours; empty until the first paint
  TerminalCursor shown_cursor;
  bool cursor_known;
};

// Forgets what the terminal shows (after a resize or anything else that disturbed it): the next
// paint sends every cell.
void forget_terminal_contents(TerminalPainter& painter);

// Appends the update to `out` (nothing when the terminal already shows `wanted`).
void paint_terminal(TerminalPainter& painter, const TerminalGrid& wanted,
                    const TerminalCursor& cursor, std::string& out);
