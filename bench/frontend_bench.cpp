// The front-ends' picture work, measured: a screen state turned into the RGB picture that the
// window and the recorder show, and into the terminal's cells.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "frontends/terminal_cells.h"
#include "platform/vga_render.h"

namespace {

// A mode-13h screen of every colour in bands, and a text screen of every character and
// attribute, both with a palette that uses all 64 levels.
ScreenState make_state(uint8_t mode) {
  ScreenState state{};
  state.mode = mode;
  for (int i = 0; i < 768; ++i) state.dac[i] = static_cast<uint8_t>((i * 7) & 0x3F);
  for (int i = 0; i < 16; ++i) state.attribute_palette[i] = static_cast<uint8_t>(i < 8 ? i : i + 48);
  state.cursor_on = 1;
  state.blink_on = 1;
  if (mode == 0x13) {
    state.memory.resize(size_t(MODE_13H_WIDTH) * MODE_13H_HEIGHT);
    for (size_t i = 0; i < state.memory.size(); ++i) {
      state.memory[i] = static_cast<uint8_t>(i % MODE_13H_WIDTH + i / MODE_13H_WIDTH);
    }
  } else {
    state.memory.resize(size_t(TEXT_COLUMNS) * TEXT_ROWS * 2);
    for (size_t i = 0; i < state.memory.size(); ++i) state.memory[i] = static_cast<uint8_t>(i * 13);
  }
  return state;
}

void picture(benchmark::State& run, uint8_t mode) {
  ScreenState state = make_state(mode);
  ScreenPicture out{};
  for (auto _ : run) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    render_screen_state(state, out);
    benchmark::DoNotOptimize(out.rgb.data());
  }
  run.counters["pictures/s"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void mode_13h_picture(benchmark::State& run) { picture(run, 0x13); }
void text_picture(benchmark::State& run) { picture(run, 0x03); }

// A 160x50 terminal: the picture reduced onto half blocks, or the text screen as cells.
void terminal_grid(benchmark::State& run, uint8_t mode) {
  ScreenState state = make_state(mode);
  TerminalGridWork work{};
  TerminalGrid grid{};
  TerminalCursor cursor{};
  for (auto _ : run) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    build_terminal_grid(state, 160, 50, 0, 0, work, grid, cursor);
    benchmark::DoNotOptimize(grid.cells.data());
  }
  run.counters["grids/s"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                               benchmark::Counter::kIsRate);
}

void mode_13h_terminal_grid(benchmark::State& run) { terminal_grid(run, 0x13); }
void text_terminal_grid(benchmark::State& run) { terminal_grid(run, 0x03); }

}  // namespace

BENCHMARK(mode_13h_picture);
BENCHMARK(text_picture);
BENCHMARK(mode_13h_terminal_grid);
BENCHMARK(text_terminal_grid);

BENCHMARK_MAIN();
