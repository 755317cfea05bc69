// How long the terminal keeps up a picture that a VGA shows for one refresh only: a frame whose
// palette writes a retrace cut in two. The whole show runs at real speed on the terminal
// front-end (half blocks, 100x40 cells, its paints into /dev/null), but on a host clock of its
// own that moves only when slept on, so the run takes no time and every paint has its exact time.
//   terminal_tears [--flic=FILE] [--at-retraces-only]
// Prints every such picture of the animation that reached the terminal, with how long the VGA
// and the terminal showed it, then the counts. --at-retraces-only paints at retraces alone, as
// the terminal did before a waiting picture was painted during the program's waits.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_flic.h"
#include "frontends/terminal_frontend.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/scheduler.h"
#include "platform/vga_render.h"
#include "presentation/sequence.h"

namespace {

constexpr uint32_t STAND_IN_IMAGE_BYTES = 512;
constexpr uint16_t ENTER_KEY = 0x1C0D;

struct StandInHost {
  int64_t now_ns;
};

int64_t stand_in_now(void* state) { return static_cast<StandInHost*>(state)->now_ns; }

void stand_in_sleep(void* state, int64_t wake_ns) {
  StandInHost& host = *static_cast<StandInHost*>(state);
  if (wake_ns > host.now_ns) host.now_ns = wake_ns;
}

int stand_in_wait(Machine& machine, pollfd*, nfds_t, int64_t wake_ns) {
  host_sleep_until_ns(machine, wake_ns);
  return 0;
}

uint64_t hash_state(const ScreenState& s) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  };
  const uint8_t head[5] = {s.mode, s.cursor_row, s.cursor_column, s.cursor_on, s.blink_on};
  mix(head, sizeof head);
  mix(s.attribute_palette, sizeof s.attribute_palette);
  mix(s.dac, sizeof s.dac);
  mix(s.memory.data(), s.memory.size());
  return h;
}

struct Seen {
  int64_t ns;
  uint64_t picture;
  uint8_t mode;
};

struct Watch {
  TerminalFrontend* terminal;
  Frontend inner;
  ScreenState scratch;
  std::vector<Seen> retraces;  // what the VGA showed from each retrace on
  std::vector<Seen> paints;    // what the terminal painted, and when
  int64_t last_paint_ns;
  bool at_retraces_only;
};

Watch g_watch;

void note_paint() {
  const TerminalFrontend& t = *g_watch.terminal;
  if (t.last_paint_ns == g_watch.last_paint_ns) return;
  g_watch.last_paint_ns = t.last_paint_ns;
  g_watch.paints.push_back(Seen{t.last_paint_ns, hash_state(t.state), t.state.mode});
}

void watched_retrace(Machine& machine, void* state) {
  capture_screen_state(machine, machine.retrace.begun, g_watch.scratch);
  g_watch.retraces.push_back(Seen{host_now_ns(machine), hash_state(g_watch.scratch), g_watch.scratch.mode});
  g_watch.inner.on_retrace(machine, state);
  note_paint();
}

void watched_wait(Machine& machine, void* state, int64_t wake_ns) {
  TerminalFrontend& t = *g_watch.terminal;
  // A wait that sees nothing new paints nothing.
  const bool dirty = t.dirty;
  if (g_watch.at_retraces_only) t.dirty = false;
  g_watch.inner.wait_real(machine, state, wake_ns);
  if (g_watch.at_retraces_only) t.dirty = dirty;
  note_paint();
}

std::string write_program_file(const BenchFlic& flic) {
  const std::string path = "/tmp/terminal_tears_program_" + std::to_string(getpid());
  const std::vector<uint8_t> image(STAND_IN_IMAGE_BYTES, 0);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "";
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size() &&
                       std::fwrite(flic.bytes.data(), 1, flic.bytes.size(), file) == flic.bytes.size();
  return std::fclose(file) == 0 && written ? path : "";
}

// The show, run as the program of that file: its animation sits behind the stand-in image.
constexpr ProgramSpec SHOW_BEHIND_STAND_IN{presentation_main, nullptr, STAND_IN_IMAGE_BYTES};

}  // namespace

int main(int argc, char** argv) {
  std::string flic_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--flic=", 7) == 0) {
      flic_path = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--at-retraces-only") == 0) {
      g_watch.at_retraces_only = true;
    } else {
      std::fprintf(stderr, "terminal_tears: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  BenchFlic flic;
  if (!load_bench_flic(flic_path, flic)) return 1;
  const std::string program = write_program_file(flic);
  if (program.empty()) {
    std::fprintf(stderr, "terminal_tears: cannot write the program file in /tmp\n");
    return 1;
  }
  StandInHost host{1'000'000'000'000};
  MachineConfig config = default_machine_config();
  config.real_clock = true;
  config.host_clock = HostClock{&host, stand_in_now, stand_in_sleep};
  config.program_path = program;
  Machine* machine = create_machine(config);
  KeyScript keys{};
  attach_key_script(*machine, keys);
  add_scripted_key(keys, ScriptedKey{true, 0, ENTER_KEY});
  std::unique_ptr<TerminalFrontend> terminal(new TerminalFrontend());
  const int saved_out = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved_out < 0 || null < 0) {
    std::fprintf(stderr, "terminal_tears: cannot open /dev/null\n");
    return 1;
  }
  dup2(null, STDOUT_FILENO);
  close(null);
  machine->frontend = terminal_frontend(*terminal);
  terminal->size = TerminalSize{100, 40, 0, 0};
  terminal->pixels.kind = TerminalGraphics::BLOCKS;
  terminal->input_closed = true;
  terminal->wait_for_terminal = stand_in_wait;
  g_watch.terminal = terminal.get();
  g_watch.inner = machine->frontend;
  g_watch.last_paint_ns = -1;
  machine->frontend.on_retrace = watched_retrace;
  machine->frontend.wait_real = watched_wait;
  char* run_argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const int status = run_machine_program(*machine, SHOW_BEHIND_STAND_IN, 1, run_argv);
  std::fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_out);
  destroy_machine(machine);
  std::remove(program.c_str());

  // A picture of mode 13h shown for one refresh between two shown longer: a frame cut in two.
  const std::vector<Seen>& r = g_watch.retraces;
  std::vector<size_t> starts;  // the retrace each run of one picture starts at
  for (size_t i = 0; i < r.size(); ++i) {
    if (i == 0 || r[i].picture != r[i - 1].picture) starts.push_back(i);
  }
  starts.push_back(r.size());
  int torn = 0, painted = 0;
  int64_t shortest = INT64_MAX, longest = 0;
  std::printf("%12s %10s %12s\n", "at_ms", "vga_ms", "terminal_ms");
  for (size_t k = 1; k + 2 < starts.size(); ++k) {
    const size_t at = starts[k];
    const bool one_refresh = starts[k + 1] - at == 1;
    if (!one_refresh || r[at].mode != 0x13 || starts[k] - starts[k - 1] < 2 || starts[k + 2] - starts[k + 1] < 2) {
      continue;
    }
    torn++;
    for (size_t p = 0; p + 1 < g_watch.paints.size(); ++p) {
      const Seen& paint = g_watch.paints[p];
      if (paint.picture != r[at].picture || paint.ns < r[at].ns || paint.ns >= r[starts[k + 1]].ns) continue;
      const int64_t held = g_watch.paints[p + 1].ns - paint.ns;
      painted++;
      shortest = std::min(shortest, held);
      longest = std::max(longest, held);
      std::printf("%12.3f %10.3f %12.3f\n", static_cast<double>(r[at].ns - r[0].ns) / 1e6,
                  static_cast<double>(r[starts[k + 1]].ns - r[at].ns) / 1e6, static_cast<double>(held) / 1e6);
      break;
    }
  }
  std::printf("exit status %d, %zu retraces, %zu paints; %d frames cut in two by a retrace, %d of them "
              "painted", status, r.size(), g_watch.paints.size(), torn, painted);
  if (painted > 0) {
    std::printf(", held %.3f to %.3f ms", static_cast<double>(shortest) / 1e6, static_cast<double>(longest) / 1e6);
  }
  std::printf("\n");
  return status == 0 ? 0 : 1;
}
