#pragma once
// The terminal as the machine's monitor and keyboard: the picture as character cells (mode 13h
// as pixels where the terminal draws them), repainted where it changed, at most
// TERMINAL_PAINTS_PER_SECOND times a second; keys from raw input.
#include <poll.h>

#include <cstdint>
#include <string>

#include "frontends/terminal_cells.h"
#include "frontends/terminal_answers.h"
#include "frontends/terminal_paint.h"
#include "frontends/terminal_pixels.h"
#include "frontends/terminal_session.h"
#include "platform/machine.h"

constexpr int TERMINAL_PAINTS_PER_SECOND = 35;
// How long an ESC may stand alone before it counts as the Escape key.
constexpr int64_t ESCAPE_TIMEOUT_NS = 50'000'000;

struct TerminalFrontend {
  TerminalSize size;
  TerminalPainter painter;
  TerminalGrid grid;
  TerminalGridWork work;
  TerminalCursor cursor;
  TerminalPixels pixels;        // kind BLOCKS: mode 13h as half blocks
  TerminalAnswers late_answers;  // answers that came after their wait: a cell size places the picture again
  ScreenState state;
  ScreenState scratch;  // the newest capture, compared with `state`
  bool have_state;
  bool dirty;
  int64_t last_paint_ns;
  uint8_t input[64];
  size_t input_count;
  int64_t input_since_ns;  // when the oldest undecoded byte arrived
  bool input_closed;
  std::string out;
  // Waits until the machine's host clock reads `wake_ns` or one of `fds` is ready, as ppoll
  // does; terminal_frontend sets ppoll on the terminal, a test a stand-in on its own clock.
  int (*wait_for_terminal)(Machine& machine, pollfd* fds, nfds_t count, int64_t wake_ns);
};

// What a wait for the program does first: sleep until `until_ns`, then paint when `paint` says
// so. A picture that changed after the last paint (the rest of a frame whose palette a retrace
// cut in two, say) is painted as soon as the paint rate allows, not at the next retrace after.
struct TerminalWaitStep {
  int64_t until_ns;
  bool paint;
};
TerminalWaitStep plan_terminal_wait(bool dirty, int64_t last_paint_ns, int64_t now_ns, int64_t wake_ns);

// Needs an open terminal session. Time is the machine's host clock (host_now_ns).
Frontend terminal_frontend(TerminalFrontend& terminal);
// The window is now `size` (as the kernel's window size gives it, bounded): everything is painted
// anew, the picture placed again (by the cell size it gives, else the last one).
void resize_terminal_frontend(TerminalFrontend& terminal, TerminalSize size);
// Paints `terminal.state` where it differs from what the terminal shows.
void paint_terminal_frontend(TerminalFrontend& terminal);
// Paints the machine's screen now, without waiting for a retrace.
void paint_terminal_now(Machine& machine, TerminalFrontend& terminal);
