#pragma once
// How many colours the terminal shows, read from TERM and COLORTERM, and the picture's 24-bit
// colours brought to what it has: the nearest of the xterm 256-colour cube and grey ramp, or the
// nearest of the 16 console colours. Cells are compared after the reduction, so a fade step that
// lands on the same terminal colour sends nothing.
//
//   depth      foreground      background       colours
//   DIRECT     38;2;R;G;B      48;2;R;G;B       any
//   CUBE_256   38;5;N          48;5;N           16..255 (6x6x6 cube, 24 greys)
//   CONSOLE_16 30+i / 90+i-8   40+i / 100+i-8   the VGA's 16, in ANSI order
#include <cstdint>
#include <string>

enum class TerminalColours : uint8_t { DIRECT, CUBE_256, CONSOLE_16 };

struct TerminalKind {
  bool dumb;  // TERM=dumb: no cursor movement, no colours; the plain run instead
  TerminalColours colours;
};

// `term`/`colorterm` are the variables' values or null.
TerminalKind terminal_kind(const char* term, const char* colorterm);

// The terminal's colour number for `rgb` (0..255 for CUBE_256, 0..15 for CONSOLE_16; unused for
// DIRECT).
int nearest_terminal_colour(TerminalColours colours, const uint8_t rgb[3]);
// Replaces `rgb` by the colour the terminal shows for it.
void reduce_to_terminal(TerminalColours colours, uint8_t rgb[3]);
// Appends a number as the decimal digits control sequences carry.
void append_decimal(std::string& out, int value);
// Appends the SGR parameters for a foreground (or background) colour, without "\x1b[" or 'm'.
void append_sgr_colour(TerminalColours colours, bool background, const uint8_t rgb[3],
                       std::string& out);
