#include "frontends/plain_run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "frontends/bios_key_table.h"
#include "platform/program_path.h"
#include "platform/real_time.h"

namespace {

constexpr int OUTPUT_FAILED_STATUS = 1;

struct PlainRun {
  bool stdin_done;
  bool end_at_input_end;  // a program only a key ends: the end of standard input ends it too
  int output_error;  // errno of the first failed write to standard output; 0 = none
};

PlainRun& plain_of(void* state) { return *static_cast<PlainRun*>(state); }

void on_event(Machine& machine, void* state, const MachineEvent& event) {
  PlainRun& run = plain_of(state);
  if (event.kind != MachineEventKind::CONSOLE || run.output_error != 0) return;
  std::string text;
  for (size_t i = 0; i < event.size; ++i) {
    uint8_t ch = event.data[i];
    if (ch == '\r') continue;  // the host's line end is LF alone
    char bytes[4];
    int n = ch < 0x80 ? (bytes[0] = static_cast<char>(ch), 1) : cp437_to_utf8(ch, bytes);
    text.append(bytes, static_cast<size_t>(n));
  }
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    run.output_error = errno != 0 ? errno : EIO;
    // Nobody can read what the program says any more.
    machine.quit_requested = true;
  }
}

// Bytes from standard input as typed keys.
bool read_stdin_keys(Machine& machine, PlainRun& run, int timeout_ms) {
  if (run.stdin_done) return false;
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return false;
  uint8_t bytes[64];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) {
    run.stdin_done = true;
    if (run.end_at_input_end) machine.quit_requested = true;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) {
    uint16_t code = bios_code_for_ascii(bytes[i]);
    if (code == 0) code = bytes[i];
    machine_push_key(machine, code);
  }
  return true;
}

bool supply_key(Machine& machine, void* state) {
  PlainRun& run = plain_of(state);
  if (read_stdin_keys(machine, run, 0)) return true;
  if (!run.stdin_done) return false;
  // Nobody can type any more: let the show go on to its end.
  machine_push_key(machine, KEY_ENTER);
  return true;
}

// At every retrace as well, without waiting: a program that never waits long enough to sleep (a
// player slower than real time) still sees its keys.
void poll_input(Machine& machine, void* state) { read_stdin_keys(machine, plain_of(state), 0); }

void wait_real(Machine& machine, void* state, int64_t wake_ns) {
  PlainRun& run = plain_of(state);
  if (!run.stdin_done) {
    int64_t left = wake_ns - steady_now_ns();
    if (left <= 0) return;
    int timeout_ms = static_cast<int>((left + 999999) / 1000000);
    if (read_stdin_keys(machine, run, timeout_ms)) return;
    if (!run.stdin_done) return;
  }
  sleep_until_ns(wake_ns);
}

}  // namespace

int run_plain(Machine& machine, const ProgramSpec& program, int argc, char** argv,
              const LaunchOptions& options) {
  PlainRun run{};
  run.end_at_input_end = options.end_at_input_end;
  Frontend frontend{};
  frontend.state = &run;
  frontend.poll_input = poll_input;
  frontend.supply_key = supply_key;
  frontend.wait_real = wait_real;
  frontend.on_event = on_event;
  machine.frontend = frontend;
  int status = run_machine_program(machine, program, argc, argv);
  machine.frontend = Frontend{};
  if (run.output_error == 0) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_name(),
               std::strerror(run.output_error));
  return OUTPUT_FAILED_STATUS;
}
