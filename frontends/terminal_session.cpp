#include "frontends/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/terminal_answers.h"
#include "platform/program_path.h"

namespace {

// Alternate screen (saving the cursor), no autowrap, hidden cursor, blinking underline cursor
// like the VGA's, and a cleared screen.
const char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[3 q\x1b[0m\x1b[2J";
// Ends a half-sent image string (an ST on its own does nothing), any half-sent synchronized
// update, and resets colours; then whatever the front-end put on the screen besides characters
// is taken off; then autowrap, cursor shape and visibility are reset and the alternate screen
// left.
const char LEAVE_SCREEN_START[] = "\x1b\\\x1b[?2026l\x1b[0m";
const char LEAVE_SCREEN_END[] = "\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
constexpr size_t LEAVE_EXTRA_BYTES = 128;
char g_leave_extra[LEAVE_EXTRA_BYTES];
volatile sig_atomic_t g_leave_extra_size = 0;

// The signals whose default action ends the process and that reach a program like this one
// (from the user, a shell or a supervisor, a fault, the kernel's limits); SIGPROF and SIGVTALRM
// stay with the profilers and timing tools that use them. A fault or an exceeded CPU or file
// size limit ends it with a core dump as before, the others end it as before too, only with the
// terminal put back first.
const int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};
const int STOP_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Everything a signal handler touches: set up before the handlers go in.
struct SessionState {
  termios saved;
  termios raw;
  int wake_pipe[2];
  struct sigaction previous[65];
};

SessionState g_session;
// The session is open: the terminal is to be raw while this process runs in the foreground.
volatile sig_atomic_t g_active = 0;
// The terminal is raw and on the alternate screen now (not while the process is stopped).
volatile sig_atomic_t g_raw = 0;
// Counts the times the screen was taken, the first at the start, then after each continue.
volatile sig_atomic_t g_screen_taken = 0;
std::atomic<uint32_t> g_flags{0};

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Only async-signal-safe calls from here on down to the handlers.
void restore_terminal() {
  if (!g_raw) return;
  g_raw = 0;
  write_all(STDOUT_FILENO, LEAVE_SCREEN_START, sizeof LEAVE_SCREEN_START - 1);
  write_all(STDOUT_FILENO, g_leave_extra, size_t(g_leave_extra_size));
  write_all(STDOUT_FILENO, LEAVE_SCREEN_END, sizeof LEAVE_SCREEN_END - 1);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_session.saved);
}

bool enter_terminal() {
  if (g_raw) return true;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_session.raw) != 0) return false;
  g_raw = 1;
  g_screen_taken = g_screen_taken + 1;
  write_all(STDOUT_FILENO, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
  return true;
}

void wake(uint32_t flag) {
  g_flags.fetch_or(flag);
  char byte = 1;
  ssize_t ignored = write(g_session.wake_pipe[1], &byte, 1);
  (void)ignored;
}

// Every signal the session handles, so that no handler runs inside another one or inside a
// change of the terminal's mode.
sigset_t session_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ENDING_SIGNALS) sigaddset(&set, sig);
  for (int sig : STOP_SIGNALS) sigaddset(&set, sig);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

void on_ending_signal(int sig) {
  int saved_errno = errno;
  restore_terminal();
  // SA_RESETHAND has put the default action back: the signal ends the process as it would have
  // once this handler returns and the signal is no longer blocked.
  raise(sig);
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  restore_terminal();
  // Whoever handled it before (the default core dump, a sanitizer's report) takes it from here.
  sigaction(sig, &g_session.previous[sig], nullptr);
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags);
void reinstall_stop_handler(int sig);

// Stops the process the way the signal would have without a handler. The signal is blocked
// while its handler runs, so it is raised under the default action and then let through; the
// process stops inside sigprocmask and carries on from there when continued.
void stop_with_default_action(int sig) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, nullptr);
  raise(sig);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
}

bool in_foreground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// The cooked terminal and the normal screen for the shell, then the stop. Coming back is the
// continue handler's part: it runs once this handler has returned (SIGCONT is blocked here).
void on_stop_signal(int sig) {
  int saved_errno = errno;
  restore_terminal();
  stop_with_default_action(sig);
  reinstall_stop_handler(sig);
  errno = saved_errno;
}

// Continued, after a stop of ours or after SIGSTOP, which no handler sees: the shell may have
// changed the settings meanwhile. Only the foreground may take the terminal; a job continued in
// the background stops as a background job that wants the terminal does, until brought to the
// foreground.
void on_continue(int) {
  int saved_errno = errno;
  if (g_active) {
    while (!in_foreground()) {
      restore_terminal();
      stop_with_default_action(SIGTTOU);
      reinstall_stop_handler(SIGTTOU);
    }
    g_raw = 0;  // whatever the terminal is now, set it up again
    enter_terminal();
    wake(TERMINAL_RESUMED);
  }
  errno = saved_errno;
}

void on_resize(int) {
  int saved_errno = errno;
  wake(TERMINAL_RESIZED);
  errno = saved_errno;
}

struct sigaction handler_action(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = session_signals();
  return action;
}

// Keeps what was there before, for remove_handlers.
void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action = handler_action(handler, flags);
  sigaction(sig, &action, &g_session.previous[sig]);
}

bool ignored(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

// An ending or stop signal that whoever started the program ignores (nohup, a shell without job
// control, a script's background job) stays ignored: it neither ends nor stops the show. A crash
// is always handled.
void install_unless_ignored(int sig, void (*handler)(int), int flags) {
  if (ignored(sig)) {
    sigaction(sig, nullptr, &g_session.previous[sig]);
    return;
  }
  install(sig, handler, flags);
}

// After a stop of our own doing: our handler again where there was one, else what was there.
void reinstall_stop_handler(int sig) {
  if (g_session.previous[sig].sa_handler == SIG_IGN) {
    sigaction(sig, &g_session.previous[sig], nullptr);
    return;
  }
  struct sigaction action = handler_action(on_stop_signal, 0);
  sigaction(sig, &action, nullptr);
}

void install_handlers() {
  // sa_flags is an int; the C library spells this flag as its top bit.
  const int reset_hand = static_cast<int>(SA_RESETHAND);
  for (int sig : FATAL_SIGNALS) install(sig, on_fatal_signal, reset_hand);
  for (int sig : ENDING_SIGNALS) install_unless_ignored(sig, on_ending_signal, reset_hand);
  // A stop or a continue interrupts a write to the terminal instead of letting it go on after
  // the continue: write_terminal then drops what is left (see there). Every other call the
  // program makes at a stop tries again after an interruption.
  for (int sig : STOP_SIGNALS) install_unless_ignored(sig, on_stop_signal, 0);
  install(SIGCONT, on_continue, 0);
  install(SIGWINCH, on_resize, SA_RESTART);
}

void remove_handlers() {
  for (int sig : FATAL_SIGNALS) sigaction(sig, &g_session.previous[sig], nullptr);
  for (int sig : ENDING_SIGNALS) sigaction(sig, &g_session.previous[sig], nullptr);
  for (int sig : STOP_SIGNALS) sigaction(sig, &g_session.previous[sig], nullptr);
  sigaction(SIGCONT, &g_session.previous[SIGCONT], nullptr);
  sigaction(SIGWINCH, &g_session.previous[SIGWINCH], nullptr);
}

void restore_at_exit() { restore_terminal(); }

termios raw_settings(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Ctrl+C and Ctrl+\ arrive as keys, for the program's own break handling; the terminal's
  // suspend key (Ctrl+Z) still stops the process, as in any full-screen program.
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool g_handlers_installed = false;

// Holds the session's signals off for a change of the terminal's mode and the session's flags,
// so that no handler sees the one without the other.
struct SignalsHeld {
  sigset_t previous;
};

SignalsHeld hold_signals() {
  SignalsHeld held{};
  sigset_t set = session_signals();
  sigprocmask(SIG_BLOCK, &set, &held.previous);
  return held;
}

void release_signals(const SignalsHeld& held) { sigprocmask(SIG_SETMASK, &held.previous, nullptr); }

}  // namespace

bool open_terminal_session() {
  if (g_active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard input and output are not a terminal\n", program_name());
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_session.saved) != 0) {
    const char* reason = std::strerror(errno);
    std::fprintf(stderr, "%s: cannot read the terminal settings: %s\n", program_name(), reason);
    return false;
  }
  g_session.raw = raw_settings(g_session.saved);
  if (g_session.wake_pipe[0] == 0 && g_session.wake_pipe[1] == 0 &&
      pipe2(g_session.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    const char* reason = std::strerror(errno);
    std::fprintf(stderr, "%s: cannot make the signal pipe: %s\n", program_name(), reason);
    return false;
  }
  if (!g_handlers_installed) {
    std::atexit(restore_at_exit);
    g_handlers_installed = true;
  }
  SignalsHeld held = hold_signals();
  install_handlers();
  bool entered = enter_terminal();
  int saved_errno = errno;
  if (entered) {
    g_active = 1;
  } else {
    remove_handlers();
  }
  release_signals(held);
  if (!entered) {
    std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", program_name(),
                 std::strerror(saved_errno));
    return false;
  }
  return true;
}

void close_terminal_session() {
  if (!g_active) return;
  SignalsHeld held = hold_signals();
  g_active = 0;
  restore_terminal();
  remove_handlers();
  release_signals(held);
}

TerminalSize terminal_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return terminal_size_of(0, 0, 0, 0);
  return terminal_size_of(ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
}

TerminalSize terminal_size_of(int columns, int rows, int pixel_width, int pixel_height) {
  TerminalSize size{80, 24, 0, 0};
  if (columns <= 0 || rows <= 0) return size;
  size.columns = std::min(columns, TERMINAL_MAX_COLUMNS);
  size.rows = std::min(rows, TERMINAL_MAX_ROWS);
  if (pixel_width > 0 && pixel_height > 0 && usable_cell_size(pixel_width / columns, pixel_height / rows)) {
    size.cell_width = pixel_width / columns;
    size.cell_height = pixel_height / rows;
  }
  return size;
}

int terminal_signal_fd() { return g_session.wake_pipe[0]; }

bool terminal_signal_pending() { return g_flags.load() != 0; }

uint32_t take_terminal_signals() {
  char drain[64];
  while (read(g_session.wake_pipe[0], drain, sizeof drain) > 0) {
  }
  return g_flags.exchange(0);
}

long terminal_screen_count() { return g_screen_taken; }

void write_terminal(const std::string& bytes) { write_terminal_made_for(bytes, g_screen_taken); }

void write_terminal_made_for(const std::string& bytes, long screen_count) {
  // A stop in the middle of these bytes gives the terminal back, and after the continue the
  // screen is taken again blank and everything painted anew. What is left of them would arrive
  // out of its context there (the rest of a sixel image, say, shown as a line of text), so it
  // is dropped; so are bytes made for the screen before a stop that came while they were made
  // (the changes to a picture the terminal no longer shows).
  const sig_atomic_t taken = g_screen_taken;
  if (taken != screen_count) return;
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, data, size);
    if (g_screen_taken != taken) return;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void set_terminal_leave_extra(const char* bytes) {
  g_leave_extra_size = 0;  // a signal meanwhile sends none of it rather than half
  size_t n = std::min(std::strlen(bytes), LEAVE_EXTRA_BYTES);
  std::memcpy(g_leave_extra, bytes, n);
  g_leave_extra_size = static_cast<sig_atomic_t>(n);
}
