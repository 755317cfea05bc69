// The frame clock against the virtual timer chip and BIOS tick count.
#include <gtest/gtest.h>

#include <vector>

#include "devices/frame_clock.h"
#include "platform/bios.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/case_names.h"

namespace {

TEST(FrameClock, OpenPutsChannelZeroIntoModeTwoAndCloseIntoModeThree) {
  ScopedTestMachine m;
  FrameClock clock{};
  EXPECT_EQ(open_frame_clock(clock), RESULT_SUCCESS);
  EXPECT_EQ(clock.units_per_second, FRAME_CLOCK_RATE);
  EXPECT_EQ(FRAME_CLOCK_RATE, 4608u);
  EXPECT_EQ(m->pit.mode, 2);
  EXPECT_EQ(m->pit.divisor, 65536u);
  close_frame_clock(clock);
  EXPECT_EQ(m->pit.mode, 3);
  EXPECT_EQ(m->pit.divisor, 65536u);
}

struct FractionCase {
  uint32_t count;     // channel 0's count when the clock is read
  uint32_t fraction;  // the clock's low byte
};

class FrameClockFraction : public ::testing::TestWithParam<FractionCase> {};

TEST_P(FrameClockFraction, IsTheNegatedHighByteOfTheCount) {
  const FractionCase c = GetParam();
  ScopedTestMachine m;
  FrameClock clock{};
  open_frame_clock(clock);
  // The count falls by one per input clock from 65536; aim a little before the latch so the
  // cost of the BIOS call in front of it lands on the wanted count.
  const MachineTime start = m->pit.count_start;
  machine_wait_until(*m, start + (65536 - c.count) - 8);
  const uint32_t time = read_frame_clock(clock);
  EXPECT_EQ(time & 0xFF, c.fraction) << "count " << c.count;
  EXPECT_EQ(time >> 8, m->bios_time.tick_count & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(HighBytes, FrameClockFraction,
                         ::testing::Values(FractionCase{0xFF80, 1}, FractionCase{0x8080, 0x80},
                                           FractionCase{0x0180, 0xFF}, FractionCase{0x0080, 0},
                                           FractionCase{0x4020, 0xC0}),
                         [](const auto& info) {
                           return "count_" + hex_name(info.param.count) + "_gives_" +
                                  hex_name(info.param.fraction);
                         });

TEST(FrameClock, ClimbsThroughEveryFractionWithinATick) {
  ScopedTestMachine m;
  FrameClock clock{};
  open_frame_clock(clock);
  const uint32_t first = read_frame_clock(clock);
  std::vector<uint32_t> readings{first};
  while (readings.size() < 600) readings.push_back(read_frame_clock(clock));
  // Find a whole tick: the readings between two ticks of the count carry fractions that step
  // by one, high bits unchanged.
  size_t rises = 0;
  for (size_t i = 1; i < readings.size(); ++i) {
    const uint32_t a = readings[i - 1], b = readings[i];
    if ((a >> 8) == (b >> 8) && (b & 0xFF) == (a & 0xFF) + 1) ++rises;
  }
  EXPECT_GT(rises, 500u) << "successive readings climb one fraction step at a time";
  EXPECT_GE(readings.back() >> 8, (first >> 8) + 2);
}

TEST(FrameClock, TimeComesFromTheBiosCountBelowTwoToTheTwentyFour) {
  MachineConfig config = default_machine_config();
  config.start_ticks = 0x12345;
  ScopedTestMachine m(config);
  FrameClock clock{};
  open_frame_clock(clock);
  const uint32_t time = read_frame_clock(clock);
  EXPECT_EQ(time >> 8, m->bios_time.tick_count);
  EXPECT_GE(time >> 8, 0x12345u);
}

TEST(FrameClock, FallsBackNearZeroWhenTheBiosCountRestartsAtMidnight) {
  MachineConfig config = default_machine_config();
  config.start_ticks = TICKS_PER_DAY - 1;
  ScopedTestMachine m(config);
  FrameClock clock{};
  open_frame_clock(clock);
  const uint32_t before = read_frame_clock(clock);
  EXPECT_EQ(before >> 8, TICKS_PER_DAY - 1);
  machine_wait_until(*m, machine_now(*m) + 2 * 65536);
  const uint32_t after = read_frame_clock(clock);
  EXPECT_LT(after, before);
  EXPECT_LE(after >> 8, 2u);
}

}  // namespace
