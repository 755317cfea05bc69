// The terminal front-end on a machine at real speed whose host clock is the test's own: it moves
// only when the machine or the front-end sleeps on it, so every paint has an exact time and the
// run takes no time at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bios.h"
#include "frontends/terminal_frontend.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/scheduler.h"
#include "platform/video_memory.h"

namespace {

constexpr int64_t PAINT_INTERVAL_NS = 1'000'000'000 / TERMINAL_PAINTS_PER_SECOND;
constexpr uint8_t LEFT = 1;     // the colour of the picture's left half
constexpr uint8_t RIGHT = 200;  // and of its right half

struct StandInHost {
  int64_t now_ns;
};

int64_t stand_in_now(void* state) { return static_cast<StandInHost*>(state)->now_ns; }

void stand_in_sleep(void* state, int64_t wake_ns) {
  StandInHost& host = *static_cast<StandInHost*>(state);
  if (wake_ns > host.now_ns) host.now_ns = wake_ns;
}

// Nothing comes from the terminal: a wait on it sleeps to its end.
int stand_in_wait(Machine& machine, pollfd*, nfds_t, int64_t wake_ns) {
  host_sleep_until_ns(machine, wake_ns);
  return 0;
}

// What the terminal shows, looked at just after a retrace began.
struct Look {
  int64_t host_ns;
  int64_t last_paint_ns;
  bool waiting;      // a newer picture than the one shown
  bool left_green;   // in the newest picture the front-end has
  bool right_green;
};

TerminalFrontend* g_terminal = nullptr;
std::vector<Look> g_looks;

void wait_for_retrace() {
  while ((port_in(0x3DA) & 8) != 0) {
  }
  while ((port_in(0x3DA) & 8) == 0) {
  }
}

void set_colour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  port_out(0x3C8, index);
  port_out(0x3C9, red);
  port_out(0x3C9, green);
  port_out(0x3C9, blue);
}

bool green(const ScreenState& state, uint8_t index) {
  return state.dac[index * 3] == 0 && state.dac[index * 3 + 1] == 63 && state.dac[index * 3 + 2] == 0;
}

void look(Machine& machine) {
  const TerminalFrontend& t = *g_terminal;
  g_looks.push_back(Look{host_now_ns(machine), t.last_paint_ns, t.dirty, green(t.state, LEFT),
                         green(t.state, RIGHT)});
}

// A frame whose palette a retrace cuts in two: the left half's colour before the retrace, the
// right half's after it; then the program waits, retrace by retrace.
int torn_palette(int, char**) {
  Machine& machine = current_machine();
  bios_set_video_mode(0x13);
  uint8_t* screen = video_memory_a000();
  for (int i = 0; i < 320 * 200; ++i) screen[i] = (i % 320) < 160 ? LEFT : RIGHT;
  set_colour(LEFT, 63, 0, 0);
  set_colour(RIGHT, 63, 0, 0);
  // Painted once, then nothing new for longer than the paint interval.
  for (int i = 0; i < 6; ++i) wait_for_retrace();
  set_colour(LEFT, 0, 63, 0);
  wait_for_retrace();
  look(machine);
  set_colour(RIGHT, 0, 63, 0);
  for (int i = 0; i < 4; ++i) {
    wait_for_retrace();
    look(machine);
  }
  return 0;
}

// Standard output is the terminal: the paints go to /dev/null while the test runs.
struct QuietOutput {
  QuietOutput() : saved(dup(STDOUT_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  ~QuietOutput() {
    if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  }
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;
  int saved;
};

}  // namespace

// A real VGA shows the torn picture for one refresh; the terminal's paint rate keeps it longer,
// but no longer than the rate demands: the complete picture is painted at the first moment the
// rate allows, between two retraces, not at the retrace after.
TEST(TerminalFrontend, APictureCutInTwoByARetraceIsMendedAtTheFirstPaintTheRateAllows) {
  StandInHost host{1'000'000'000'000};
  MachineConfig config = default_machine_config();
  config.real_clock = true;
  config.host_clock = HostClock{&host, stand_in_now, stand_in_sleep};
  Machine* machine = create_machine(config);
  std::unique_ptr<TerminalFrontend> terminal(new TerminalFrontend());
  g_terminal = terminal.get();
  g_looks.clear();
  int status = -1;
  {
    QuietOutput quiet;
    machine->frontend = terminal_frontend(*terminal);
    terminal->size = TerminalSize{40, 12, 0, 0};
    terminal->pixels.kind = TerminalGraphics::BLOCKS;
    terminal->input_closed = true;
    terminal->wait_for_terminal = stand_in_wait;
    char name[] = "torn";
    char* argv[] = {name, nullptr};
    status = run_machine_program(*machine, {torn_palette}, 1, argv);
  }
  destroy_machine(machine);
  g_terminal = nullptr;
  ASSERT_EQ(status, 0);
  ASSERT_EQ(g_looks.size(), 5u);

  const Look& torn = g_looks[0];
  SCOPED_TRACE(testing::Message() << "torn paint at " << torn.last_paint_ns);
  // The retrace in the middle of the palette: the torn picture is painted at once.
  EXPECT_EQ(torn.last_paint_ns, torn.host_ns);
  EXPECT_FALSE(torn.waiting);
  EXPECT_TRUE(torn.left_green);
  EXPECT_FALSE(torn.right_green);
  // The retraces within the paint interval find the whole picture and leave it waiting; the
  // first look after the interval finds it painted at the first moment the rate allows, and
  // nothing is painted after that, since nothing is new.
  size_t mended = 0;
  for (size_t i = 1; i < g_looks.size(); ++i) {
    SCOPED_TRACE(i);
    const Look& l = g_looks[i];
    EXPECT_TRUE(l.left_green && l.right_green);
    if (l.host_ns < torn.last_paint_ns + PAINT_INTERVAL_NS) {
      EXPECT_EQ(l.last_paint_ns, torn.last_paint_ns);
      EXPECT_TRUE(l.waiting);
      continue;
    }
    if (mended == 0) mended = i;
    EXPECT_EQ(l.last_paint_ns, torn.last_paint_ns + PAINT_INTERVAL_NS);
    EXPECT_FALSE(l.waiting);
  }
  // Two refreshes are shorter than the interval, three longer.
  EXPECT_EQ(mended, 3u);
}

namespace {

struct WindowCase {
  const char* name;
  int columns, rows, pixel_width, pixel_height;  // as TIOCGWINSZ gives them
  TerminalSize expected;
};

}  // namespace

// The kernel's window size is whatever anyone set it to: the cells are bounded, the cell size
// taken only when it is one a terminal can have.
TEST(TerminalFrontend, TheWindowSizeIsBounded) {
  const WindowCase cases[] = {
      {"an ordinary window", 100, 40, 1000, 800, {100, 40, 10, 20}},
      {"no pixels", 100, 40, 0, 0, {100, 40, 0, 0}},
      {"no window size", 0, 0, 0, 0, {80, 24, 0, 0}},
      {"65535x65535 cells", 65535, 65535, 65535, 65535, {TERMINAL_MAX_COLUMNS, TERMINAL_MAX_ROWS, 1, 1}},
      {"3000 columns", 3000, 40, 30000, 800, {TERMINAL_MAX_COLUMNS, 40, 10, 20}},
      {"a cell of 65535 pixels", 1, 1, 65535, 65535, {1, 1, 0, 0}},
      {"a cell of no height", 100, 40, 1000, 20, {100, 40, 0, 0}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSize s = terminal_size_of(c.columns, c.rows, c.pixel_width, c.pixel_height);
    EXPECT_EQ(s.columns, c.expected.columns);
    EXPECT_EQ(s.rows, c.expected.rows);
    EXPECT_EQ(s.cell_width, c.expected.cell_width);
    EXPECT_EQ(s.cell_height, c.expected.cell_height);
  }
}

namespace {

// A mode-13h picture that deflates badly and changes every colour each time.
void noisy_picture(ScreenState& state, uint32_t seed) {
  state.mode = 0x13;
  state.memory.resize(size_t(MODE_13H_WIDTH) * MODE_13H_HEIGHT);
  uint32_t x = uint32_t(uint64_t{seed} * 2654435761u + 1);
  for (uint8_t& v : state.memory) {
    x ^= uint32_t(uint64_t{x} << 13);
    x ^= x >> 17;
    x ^= uint32_t(uint64_t{x} << 5);
    v = uint8_t(x);
  }
  for (int i = 0; i < 768; ++i) state.dac[i] = uint8_t((i * 7 + seed) % 64);
}

// The most bytes one paint can hold: every cell of the largest grid sent with both colours in
// 24 bits and a cursor position, or the largest picture (kitty's RGB as base64 of deflate's
// largest output, a sixel image's passes of at most a few bytes a pixel); well below what a
// grid or a picture of the sizes asked for would take.
constexpr size_t LARGEST_PAINT_BYTES = size_t{64} << 20;

}  // namespace

// Resizes through windows no terminal has, each followed by a paint of a new picture: every
// buffer the front-end keeps stays within what the largest grid and picture need, whatever the
// sizes were on the way.
TEST(TerminalFrontend, ItsBuffersStayBoundedThroughAStormOfResizes) {
  const int storm[][4] = {
      {65535, 65535, 65535, 65535}, {3000, 40, 0, 0},         {1, 1, 0, 0},
      {65535, 1, 65535, 65535},     {1, 65535, 65535, 0},     {3000, 3000, 30000, 60000},
      {100, 40, 1000, 800},         {1024, 512, 65535, 65535}, {0, 0, 0, 0},
      {2048, 1100, 20480, 22000},   {40000, 25, 65535, 500},  {100, 40, 1000, 800},
  };
  const TerminalGraphics kinds[] = {TerminalGraphics::BLOCKS, TerminalGraphics::SIXEL, TerminalGraphics::KITTY};
  for (TerminalGraphics kind : kinds) {
    SCOPED_TRACE(int(kind));
    std::unique_ptr<TerminalFrontend> t(new TerminalFrontend());
    t->size = TerminalSize{100, 40, 10, 20};
    t->pixels.kind = kind;
    t->pixels.cell_width = 10;
    t->pixels.cell_height = 20;
    uint64_t images = 0;
    {
      QuietOutput quiet;
      uint32_t seed = 1;
      for (const int* size : storm) {
        resize_terminal_frontend(*t, terminal_size_of(size[0], size[1], size[2], size[3]));
        noisy_picture(t->state, seed++);
        paint_terminal_frontend(*t);
      }
      images = t->pixels.images_sent;
    }
    const size_t cells = size_t(TERMINAL_MAX_COLUMNS) * TERMINAL_MAX_ROWS;
    const size_t picture = size_t(TERMINAL_MAX_PICTURE);
    EXPECT_LE(t->grid.cells.capacity(), cells);
    EXPECT_LE(t->painter.shown.cells.capacity(), cells);
    EXPECT_LE(t->work.reduced.capacity(), cells * 2 * 3);
    EXPECT_LE(t->out.capacity(), LARGEST_PAINT_BYTES);
    EXPECT_LE(t->pixels.scale.source_column.capacity(), picture);
    EXPECT_LE(t->pixels.scale.source_row.capacity(), picture);
    EXPECT_LE(t->pixels.rgb.capacity(), picture * picture * 3);
    EXPECT_LE(t->pixels.sixel.bits.capacity(), 256 * picture);
    EXPECT_LE(t->pixels.kitty.deflated.capacity(), compressBound(uLong(picture * picture * 3)));
    // The pictures went out through the storm, at whatever size was left to them.
    if (kind != TerminalGraphics::BLOCKS) {
      EXPECT_GT(images, 0u);
      EXPECT_GT(t->pixels.rect.width, 0);
    }
  }
}
