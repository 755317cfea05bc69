#include "platform/frontends/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Alternate screen (saving the cursor), no autowrap, hidden cursor, blinking underline cursor
// like the VGA's, and a cleared screen.
const char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[3 q\x1b[0m\x1b[2J";
// Ends any half-sent synchronized update, resets colours, autowrap, cursor shape and
// visibility, and leaves the alternate screen.
const char LEAVE_SCREEN[] = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

const int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int STOP_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Everything a signal handler touches: set up before the handlers go in.
struct SessionState {
  termios saved;
  termios raw;
  int wake_pipe[2];
  struct sigaction previous[65];
};

SessionState g_session;
volatile sig_atomic_t g_active = 0;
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
  if (!g_active) return;
  g_active = 0;
  write_all(STDOUT_FILENO, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_session.saved);
}

void enter_terminal() {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_session.raw);
  write_all(STDOUT_FILENO, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
  g_active = 1;
}

void wake(uint32_t flag) {
  g_flags.fetch_or(flag);
  char byte = 1;
  ssize_t ignored = write(g_session.wake_pipe[1], &byte, 1);
  (void)ignored;
}

void on_ending_signal(int sig) {
  int saved_errno = errno;
  restore_terminal();
  // SA_RESETHAND has put the default action back: the signal ends the process as it would have.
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

void on_stop_signal(int sig) {
  int saved_errno = errno;
  bool was_active = g_active;
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);  // stops here until continued
  install(sig, on_stop_signal, SA_RESTART);
  if (was_active) {
    enter_terminal();
    wake(TERMINAL_RESUMED);
  }
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  // Stopped by SIGSTOP, which no handler sees: the shell may have changed the settings since.
  if (g_active) {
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

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &g_session.previous[sig]);
}

void install_handlers() {
  for (int sig : FATAL_SIGNALS) install(sig, on_fatal_signal, SA_RESETHAND);
  for (int sig : ENDING_SIGNALS) install(sig, on_ending_signal, SA_RESETHAND);
  for (int sig : STOP_SIGNALS) install(sig, on_stop_signal, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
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
  // No ISIG: Ctrl+C arrives as a key, for the program's own break handling.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool g_handlers_installed = false;

}  // namespace

bool open_terminal_session() {
  if (g_active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "glimmerhold: standard input and output are not a terminal\n");
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_session.saved) != 0) {
    std::fprintf(stderr, "glimmerhold: cannot read the terminal settings: %s\n", std::strerror(errno));
    return false;
  }
  g_session.raw = raw_settings(g_session.saved);
  if (g_session.wake_pipe[0] == 0 && g_session.wake_pipe[1] == 0 &&
      pipe2(g_session.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::fprintf(stderr, "glimmerhold: %s\n", std::strerror(errno));
    return false;
  }
  if (!g_handlers_installed) {
    std::atexit(restore_at_exit);
    g_handlers_installed = true;
  }
  install_handlers();
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_session.raw) != 0) {
    remove_handlers();
    std::fprintf(stderr, "glimmerhold: cannot set up the terminal: %s\n", std::strerror(errno));
    return false;
  }
  write_all(STDOUT_FILENO, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
  g_active = 1;
  return true;
}

void close_terminal_session() {
  if (!g_active) return;
  restore_terminal();
  remove_handlers();
}

TerminalSize terminal_size() {
  TerminalSize size{80, 24, 0, 0};
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      size.cell_width = ws.ws_xpixel / ws.ws_col;
      size.cell_height = ws.ws_ypixel / ws.ws_row;
    }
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

void write_terminal(const std::string& bytes) { write_all(STDOUT_FILENO, bytes.data(), bytes.size()); }
