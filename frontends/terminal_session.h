#pragma once
// The terminal while the machine runs on it: raw keyboard input, the alternate screen, and the
// terminal put back as it was on every way out, signals and crashes included. There is one
// terminal, so there is one session; its saved state lives in this file for the signal handlers.
#include <cstdint>
#include <string>

struct TerminalSize {
  int columns;
  int rows;
  int cell_width;   // pixels, 0 when the terminal does not say
  int cell_height;
};

// The most cells the front-end paints: a window that says it is larger (the kernel's window size
// is whatever anyone set it to, up to 65535 each way) is painted from its corner this far, so
// what a paint holds stays bounded however the window is resized.
constexpr int TERMINAL_MAX_COLUMNS = 1024;
constexpr int TERMINAL_MAX_ROWS = 512;

constexpr uint32_t TERMINAL_RESIZED = 1;  // the window changed size
constexpr uint32_t TERMINAL_RESUMED = 2;  // the process was stopped and continued: repaint all

// Raw mode, alternate screen, hidden cursor, handlers for the signals (an ending or stop signal
// ignored when the program started stays ignored). False (with a message on stderr) when
// standard input or output is not a terminal or its settings cannot be changed.
bool open_terminal_session();
// Back to the settings and screen the terminal had before. Safe to call more than once.
void close_terminal_session();

// The kernel's window size (TIOCGWINSZ), bounded as above; 80x24 when it has none.
TerminalSize terminal_size();
// The size a window of `columns` x `rows` cells and `pixel_width` x `pixel_height` pixels gives:
// the cells bounded, the cell size only when the pixels give a usable one.
TerminalSize terminal_size_of(int columns, int rows, int pixel_width, int pixel_height);
// A descriptor that becomes readable when a signal needs the session's attention.
int terminal_signal_fd();
// TERMINAL_RESIZED / TERMINAL_RESUMED flags raised since the last call; empties the descriptor.
uint32_t take_terminal_signals();
// Whether a flag is raised, without a system call.
bool terminal_signal_pending();
// Bytes sent on every way out before the alternate screen is left (at most 128): what takes
// pictures off the screen that are not characters.
void set_terminal_leave_extra(const char* bytes);
// Writes everything, retrying after interruptions; gives up quietly when the terminal is gone,
// and drops the rest when a stop and a continue came in the middle (everything is painted anew
// after a continue).
void write_terminal(const std::string& bytes);
// How many times the screen has been taken: a paint made for the screen of one count is dropped
// by write_terminal_made_for when a stop and a continue have come since.
long terminal_screen_count();
void write_terminal_made_for(const std::string& bytes, long screen_count);
