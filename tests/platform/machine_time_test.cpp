// Machine time over long runs: the retrace schedule stays exact and a week of machine time
// passes like any other.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/bios.h"
#include "platform/machine.h"
#include "tests/support/machine_fixture.h"

namespace {

__extension__ using Wide = unsigned __int128;

// The start of retrace n worked out in 128 bits, where nothing can overflow.
MachineTime exact_retrace_start(uint64_t n) {
  Wide product = static_cast<Wide>(n) * RETRACE_PERIOD_NUM;
  return static_cast<MachineTime>(product / RETRACE_PERIOD_DEN);
}

}  // namespace

TEST(RetraceSchedule, StartsAreExactAndEvenlySpacedFarBeyondAWeek) {
  // 43,040,512 retraces is where n times the period's numerator leaves 64 bits (7.1 days); the
  // last sample is near the end of 64-bit machine time itself (some 450,000 years).
  const uint64_t samples[] = {0,          1,          25174,         25175,
                              43040511,   43040512,   43040513,      1000000000,
                              4294967296, 1000000000000, 1000000000000000};
  for (uint64_t n : samples) {
    EXPECT_EQ(retrace_start(n), exact_retrace_start(n)) << "retrace " << n;
    MachineTime period = retrace_start(n + 1) - retrace_start(n);
    EXPECT_GE(period, 17024u) << "retrace " << n;
    EXPECT_LE(period, 17025u) << "retrace " << n;
  }
}

namespace {

// Past the 43,040,512th retrace, which begins at 614,078 s.
constexpr uint64_t MORE_THAN_A_WEEK_MS = 700000000;  // 8.1 days
uint16_t g_key = 0;
MachineTime g_key_time = 0;

int wait_for_one_key(int, char**) {
  g_key = bios_read_key();
  g_key_time = machine_now(current_machine());
  return 0;
}

// A schedule that has lost its way sees every retrace due at once and never lets time move;
// counting retraces against the time that passed ends such a run instead of spinning for ever.
constexpr int SPINNING_STATUS = 99;
void stop_a_spinning_schedule(Machine& machine, void*) {
  uint64_t possible = machine_now(machine) / 17024 + 2;
  if (machine.retrace.begun > possible) machine_halt(machine, SPINNING_STATUS);
}

}  // namespace

TEST(RetraceSchedule, AKeyScriptedAfterMoreThanAWeekArrivesOnTime) {
  ScopedTestMachine m;
  m->frontend.on_retrace = stop_a_spinning_schedule;
  const MachineTime at = clocks_from_ms(MORE_THAN_A_WEEK_MS);
  add_scripted_key(m.keys, ScriptedKey{false, at, 0x3920});
  EXPECT_EQ(run_machine_program(*m, {wait_for_one_key}, 1, nullptr), 0);
  EXPECT_EQ(g_key, 0x3920);
  EXPECT_GE(g_key_time, at);
  EXPECT_LT(g_key_time, at + clocks_from_ms(1));
}
