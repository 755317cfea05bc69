// The palette effects: exact values step by step, and one DAC transfer per refresh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ports.h"
#include "presentation/palette.h"
#include "tests/support/machine_fixture.h"

namespace {

// Runs each palette effect on a test machine and judges it by the whole-palette loads the machine
// recorded, as well as by the buffer the effect leaves behind. The tests build a palette, clear
// the event list, run the effect, then read one component's history or the refresh number of each
// load. Clearing must come just before the effect, or earlier loads would shift the step numbers
// and counts.
PaletteBuffer filled(uint8_t value) {
  PaletteBuffer p;
  std::memset(p.values, value, sizeof p.values);
  return p;
}

// Component j of every whole-palette load, in order.
std::vector<int> component_history(const ScopedTestMachine& m, int j) {
  std::vector<int> out;
  for (const RecordedEvent& e : m.of_kind(MachineEventKind::DAC)) out.push_back(e.data[j]);
  return out;
}

// The distinct retraces at which the loads started.
std::vector<uint64_t> load_refreshes(const ScopedTestMachine& m) {
  std::vector<uint64_t> out;
  for (const RecordedEvent& e : m.of_kind(MachineEventKind::DAC)) {
    out.push_back(e.time * RETRACE_PERIOD_DEN / RETRACE_PERIOD_NUM);
  }
  return out;
}

// Two loads in one refresh give equal numbers and a skipped refresh gives a gap, so both fail. The
// ASSERT leaves only this helper; the calling test goes on.
void expect_one_load_per_refresh(const ScopedTestMachine& m, size_t count) {
  std::vector<uint64_t> refreshes = load_refreshes(m);
  ASSERT_EQ(refreshes.size(), count);
  for (size_t i = 1; i < refreshes.size(); ++i) EXPECT_EQ(refreshes[i], refreshes[i - 1] + 1);
}

}  // namespace

TEST(FadeOut, SixtyThreeTakesTheTruncatedSinglePrecisionSteps) {
  ScopedTestMachine m;
  PaletteBuffer work = filled(0);
  work.values[0] = 63;
  work.values[1] = 1;
  work.values[2] = 40;
  m.state.events.clear();
  fade_palette_out(work);
  std::vector<int> c63 = component_history(m, 0);
  ASSERT_EQ(c63.size(), 100u);
  // Each step takes off 63 / 100 and the fraction is cut: 62.37, 61.74, 61.11, 60.48, 59.85.
  // Element k of the history is step k + 1.
  EXPECT_EQ(std::vector<int>(c63.begin(), c63.begin() + 5), (std::vector<int>{62, 61, 61, 60, 59}));
  EXPECT_EQ(c63[97], 1);  // step 98
  EXPECT_EQ(c63[98], 0);  // step 99
  EXPECT_EQ(component_history(m, 1)[0], 0);
  for (uint8_t v : work.values) EXPECT_EQ(v, 0);
  expect_one_load_per_refresh(m, 100);
}

TEST(FadeIn, EndsOneBelowTheTarget) {
  ScopedTestMachine m;
  PaletteBuffer target = filled(0);
  target.values[0] = 63;
  target.values[1] = 1;
  target.values[2] = 2;
  PaletteBuffer work = filled(0);
  m.state.events.clear();
  fade_palette_in(target, work);
  std::vector<int> c63 = component_history(m, 0);
  ASSERT_EQ(c63.size(), 100u);
  EXPECT_EQ(std::vector<int>(c63.begin(), c63.begin() + 5), (std::vector<int>{0, 1, 1, 2, 3}));
  // Steps 98 and 99 come to 61.74 and 62.37. The last would be 63 in exact arithmetic, but the
  // single-precision result is cut to 62, so nonzero targets end one short.
  EXPECT_EQ(std::vector<int>(c63.end() - 3, c63.end()), (std::vector<int>{61, 62, 62}));
  EXPECT_EQ(work.values[0], 62);
  EXPECT_EQ(work.values[1], 0);
  EXPECT_EQ(work.values[2], 1);
  EXPECT_EQ(work.values[3], 0);
  expect_one_load_per_refresh(m, 100);
}

TEST(Flash, ThenReturnGivesBackTheSavedPaletteExactly) {
  ScopedTestMachine m;
  PaletteBuffer saved;
  read_dac_palette(saved);
  PaletteBuffer work = saved;
  m.state.events.clear();
  flash_palette_to_white(work);
  for (uint8_t v : work.values) EXPECT_EQ(v, 63);
  fade_palette_from_white(saved, work);
  EXPECT_EQ(std::memcmp(work.values, saved.values, 768), 0);
  // 63 steps up to white and 63 back, with no refresh missed between the two effects.
  expect_one_load_per_refresh(m, 126);
  PaletteBuffer back;
  read_dac_palette(back);
  EXPECT_EQ(std::memcmp(back.values, saved.values, 768), 0);
}

// The effect has no early exit: its length stays the same when no component has to change.
TEST(Flash, OnAWhitePaletteStillWritesSixtyThreeTimes) {
  ScopedTestMachine m;
  PaletteBuffer work = filled(63);
  m.state.events.clear();
  flash_palette_to_white(work);
  EXPECT_EQ(m.of_kind(MachineEventKind::DAC).size(), 63u);
  for (uint8_t v : work.values) EXPECT_EQ(v, 63);
}

TEST(FadeOut, OnBlackWritesAHundredTimesAndChangesNothing) {
  ScopedTestMachine m;
  PaletteBuffer work = filled(0);
  m.state.events.clear();
  fade_palette_out(work);
  EXPECT_EQ(m.of_kind(MachineEventKind::DAC).size(), 100u);
  for (const RecordedEvent& e : m.of_kind(MachineEventKind::DAC)) {
    for (uint8_t v : e.data) EXPECT_EQ(v, 0);
  }
}

TEST(DacPalette, ReadBackEqualsWhatWasWritten) {
  ScopedTestMachine m;
  PaletteBuffer written;
  // Values stay within the six bits the DAC keeps, and neighbouring components differ, so a swap
  // or a shift by one would show.
  for (int i = 0; i < 768; ++i) written.values[i] = static_cast<uint8_t>((i * 7) % 64);
  write_dac_palette(written);
  PaletteBuffer back;
  read_dac_palette(back);
  EXPECT_EQ(std::memcmp(back.values, written.values, 768), 0);
}
