#include "frontends/terminal_frontend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "frontends/terminal_keys.h"
#include "platform/scheduler.h"

namespace {

constexpr int64_t WAIT_GRAIN_NS = 1'000'000;
constexpr int64_t WATCHED_WAIT_NS = 3'000'000;
constexpr int64_t PAINT_INTERVAL_NS = 1'000'000'000 / TERMINAL_PAINTS_PER_SECOND;

TerminalFrontend& terminal_of(void* state) { return *static_cast<TerminalFrontend*>(state); }

bool as_pixels(const TerminalFrontend& t) {
  return t.state.mode == 0x13 && t.pixels.kind != TerminalGraphics::BLOCKS && t.pixels.rect.width > 0;
}

// Everything on the screen is to be painted again, the picture placed anew.
void start_afresh(TerminalFrontend& t) {
  forget_terminal_contents(t.painter);
  place_terminal_pixels(t.pixels, t.size.columns, t.size.rows);
  // A fresh screen: whatever the resize or the shell left there is gone.
  write_terminal("\x1b[0m\x1b[2J");
  t.dirty = true;
}

void handle_signals(TerminalFrontend& t) {
  uint32_t flags = take_terminal_signals();
  if (flags == 0) return;
  resize_terminal_frontend(t, terminal_size());
}

// A cell size the terminal gave after a resize, where it differs from the one the picture is
// placed by.
void take_cell_size(TerminalFrontend& t) {
  TerminalAnswers& a = t.late_answers;
  if (t.pixels.kind == TerminalGraphics::BLOCKS || !usable_cell_size(a.cell_width, a.cell_height)) return;
  bool changed = a.cell_width != t.pixels.cell_width || a.cell_height != t.pixels.cell_height;
  t.size.cell_width = t.pixels.cell_width = a.cell_width;
  t.size.cell_height = t.pixels.cell_height = a.cell_height;
  a.cell_width = 0;
  a.cell_height = 0;
  if (changed) start_afresh(t);
}

// Decodes what has come in; an incomplete sequence waits unless it has waited long enough.
void decode_input(Machine& machine, TerminalFrontend& t, int64_t now_ns) {
  bool timed_out = t.input_count > 0 && now_ns - t.input_since_ns >= ESCAPE_TIMEOUT_NS;
  size_t used = 0;
  while (used < t.input_count) {
    // An answer to the queries that came too late for them is no key.
    AnswerScan answer = match_terminal_answer(t.input + used, t.input_count - used, t.late_answers);
    if (answer.match == AnswerMatch::PARTIAL && !timed_out) break;
    if (answer.match == AnswerMatch::ANSWER) {
      used += answer.length;
      take_cell_size(t);
      continue;
    }
    KeyDecode d = decode_terminal_key(t.input + used, t.input_count - used, timed_out);
    if (d.status == KeyDecodeStatus::NEED_MORE) break;
    if (d.status == KeyDecodeStatus::KEY) machine_push_key(machine, d.code);
    used += d.length;
  }
  for (size_t i = used; i < t.input_count; ++i) t.input[i - used] = t.input[i];
  t.input_count -= used;
  if (used > 0) t.input_since_ns = now_ns;
}

void read_input(Machine& machine, TerminalFrontend& t) {
  int64_t now = host_now_ns(machine);
  while (!t.input_closed) {
    if (t.input_count == sizeof t.input) {
      // A sequence this long is junk: drop it whole.
      t.input_count = 0;
    }
    ssize_t n = read(STDIN_FILENO, t.input + t.input_count, sizeof t.input - t.input_count);
    if (n <= 0) break;
    if (t.input_count == 0) t.input_since_ns = now;
    t.input_count += static_cast<size_t>(n);
    decode_input(machine, t, now);
  }
  if (t.input_count > 0) decode_input(machine, t, now);
}

void on_retrace(Machine& machine, void* state) {
  TerminalFrontend& t = terminal_of(state);
  capture_screen_state(machine, machine.retrace.begun, t.scratch);
  if (!t.have_state || !same_screen_state(t.scratch, t.state)) {
    std::swap(t.state, t.scratch);
    t.have_state = true;
    t.dirty = true;
  }
  int64_t now_ns = host_now_ns(machine);
  if (t.dirty && now_ns - t.last_paint_ns >= PAINT_INTERVAL_NS) {
    paint_terminal_frontend(t);
    t.last_paint_ns = now_ns;
  }
}

void poll_input(Machine& machine, void* state) {
  TerminalFrontend& t = terminal_of(state);
  if (terminal_signal_pending()) handle_signals(t);
  read_input(machine, t);
}

int wait_in_ppoll(Machine& machine, pollfd* fds, nfds_t count, int64_t wake_ns) {
  int64_t left = std::max<int64_t>(0, wake_ns - host_now_ns(machine));
  timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
  return ppoll(fds, count, &timeout, nullptr);
}

// Whole milliseconds, as the plain run sleeps: the program's tight polls would otherwise wake
// the process several thousand times a second. The host time a wait towards `deadline_ns` ends.
int64_t grain_end(int64_t now_ns, int64_t deadline_ns) {
  const int64_t left = std::max<int64_t>(0, deadline_ns - now_ns);
  return now_ns + (left + WAIT_GRAIN_NS - 1) / WAIT_GRAIN_NS * WAIT_GRAIN_NS;
}

// A short wait (the program polling the clock or the keyboard in a loop) just sleeps: input is
// taken at the next retrace anyway, and asking the terminal each time would cost more than the
// whole rest of the run. A longer one also ends when a key or a signal comes. `exact` keeps a
// deadline as it is; other waits end on a whole millisecond.
void wait_until(Machine& machine, TerminalFrontend& t, int64_t wake_ns, bool exact) {
  int64_t deadline = wake_ns;
  if (t.input_count > 0) deadline = std::min(deadline, t.input_since_ns + ESCAPE_TIMEOUT_NS);
  const int64_t now = host_now_ns(machine);
  const int64_t end = exact ? std::max(now, deadline) : grain_end(now, deadline);
  if (end - now < WATCHED_WAIT_NS) {
    host_sleep_until_ns(machine, end);
  } else {
    pollfd fds[2] = {{terminal_signal_fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = t.input_closed ? 1 : 2;
    int ready = t.wait_for_terminal(machine, fds, count, end);
    if (ready > 0 && fds[0].revents != 0) handle_signals(t);
    if (ready > 0 && count == 2) {
      short input = fds[1].revents;
      if ((input & POLLIN) != 0) {
        read_input(machine, t);
      } else if ((input & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        t.input_closed = true;  // the terminal is gone; SIGHUP follows
      }
    }
  }
  if (t.input_count > 0) decode_input(machine, t, host_now_ns(machine));
}

void wait_real(Machine& machine, void* state, int64_t wake_ns) {
  TerminalFrontend& t = terminal_of(state);
  // The wait would end on the millisecond after `wake_ns`: a paint that falls due before then is
  // painted at its slot, not late by the rest of that millisecond.
  const int64_t now = host_now_ns(machine);
  const TerminalWaitStep step = plan_terminal_wait(t.dirty, t.last_paint_ns, now, grain_end(now, wake_ns));
  if (step.paint) {
    if (step.until_ns > now) wait_until(machine, t, step.until_ns, true);
    // A key that came meanwhile ends the wait; the program looks at it, and waits again.
    const int64_t painted_ns = host_now_ns(machine);
    if (painted_ns < step.until_ns) return;
    paint_terminal_frontend(t);
    t.last_paint_ns = painted_ns;
  }
  wait_until(machine, t, wake_ns, false);
}

}  // namespace

void resize_terminal_frontend(TerminalFrontend& t, TerminalSize size) {
  bool pixels = t.pixels.kind != TerminalGraphics::BLOCKS;
  if (!usable_cell_size(size.cell_width, size.cell_height)) {
    size.cell_width = t.size.cell_width;
    size.cell_height = t.size.cell_height;
  }
  if (pixels) {
    // A resize may come with another font: the terminal is asked for its cell size again, and
    // until it answers the kernel's window size (else the last size) places the picture.
    t.pixels.cell_width = size.cell_width;
    t.pixels.cell_height = size.cell_height;
    t.late_answers.cell_width = 0;
    t.late_answers.cell_height = 0;
    write_terminal(TERMINAL_CELL_SIZE_QUERY);
  }
  t.size = size;
  start_afresh(t);
}

// A resize or a continue that came since the last look is taken first: painted over what the
// terminal no longer shows, the changes alone would leave the rest of the screen blank.
void paint_terminal_frontend(TerminalFrontend& t) {
  if (terminal_signal_pending()) handle_signals(t);
  const long screen = terminal_screen_count();
  t.out.clear();
  bool pixels = as_pixels(t);
  if (!pixels && t.pixels.shown) {
    remove_terminal_pixels(t.pixels, t.out);
    forget_terminal_contents(t.painter);
  }
  if (pixels) {
    // Black cells around the picture and under it; the picture goes over them.
    clear_terminal_grid(t.grid, t.size.columns, t.size.rows);
    t.cursor = TerminalCursor{false, 0, 0};
  } else {
    build_terminal_grid(t.state, t.size.columns, t.size.rows, t.size.cell_width, t.size.cell_height,
                        t.work, t.grid, t.cursor);
  }
  paint_terminal(t.painter, t.grid, t.cursor, t.out);
  if (pixels) paint_terminal_pixels(t.pixels, t.state, t.out);
  if (!t.out.empty()) write_terminal_made_for(t.out, screen);
  t.dirty = false;
}

TerminalWaitStep plan_terminal_wait(bool dirty, int64_t last_paint_ns, int64_t now_ns, int64_t wake_ns) {
  if (!dirty) return {wake_ns, false};
  const int64_t allowed_ns = last_paint_ns + PAINT_INTERVAL_NS;
  if (allowed_ns >= wake_ns) return {wake_ns, false};  // the next retrace comes first
  return {std::max(allowed_ns, now_ns), true};
}

void paint_terminal_now(Machine& machine, TerminalFrontend& terminal) {
  capture_screen_state(machine, machine.retrace.begun, terminal.state);
  terminal.have_state = true;
  terminal.last_paint_ns = host_now_ns(machine);
  paint_terminal_frontend(terminal);
}

Frontend terminal_frontend(TerminalFrontend& terminal) {
  terminal.size = terminal_size();
  terminal.painter.colours = terminal_kind(std::getenv("TERM"), std::getenv("COLORTERM")).colours;
  forget_terminal_contents(terminal.painter);
  terminal.wait_for_terminal = wait_in_ppoll;
  Frontend frontend{};
  frontend.state = &terminal;
  frontend.on_retrace = on_retrace;
  frontend.poll_input = poll_input;
  frontend.wait_real = wait_real;
  return frontend;
}
