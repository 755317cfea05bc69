#pragma once
// The DOS console: standard output through an ANSI driver into text memory, and character
// input (functions 08h and 0Bh) from the BIOS keyboard buffer.
//
// ESC[row;colH and ESC[row;colf   cursor position (1-based; missing numbers are 1)
// ESC[nA ESC[nB ESC[nC ESC[nD     cursor up, down, right, left (clamped to the screen)
// ESC[2J                          clear the screen in the current colour, cursor home
// ESC[K                           clear to the end of the line
// ESC[...m                        colours: 0 reset, 1 bright, 5 blink, 7 reverse, 30-37, 40-47
#include <cstddef>

struct Machine;

// Ctrl+C or Ctrl+Break at a character read ends the program through INT 23h with this status.
constexpr int BREAK_EXIT_STATUS = 130;

struct AnsiState {
  int phase;  // 0 plain, 1 after ESC, 2 inside ESC [
  int params[8];
  int param_count;
  int sgr_attribute;  // -1 while no colour was selected: characters keep the cell's attribute
};

struct DosConsole {
  AnsiState ansi;
  int pending_scan;  // second byte of an extended key for function 08h, -1 when none
};

void dos_console_reset(Machine& machine);
// Bytes as the C library's text mode sends them to the console: each "\n" becomes CR LF.
void dos_console_write(Machine& machine, const char* bytes, size_t size);
