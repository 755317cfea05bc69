// The plain run's keys: bytes on standard input reach a program that never waits long enough to
// sleep, and the end of standard input ends a program that only a key could end.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/bios.h"
#include "frontends/plain_run.h"
#include "platform/machine.h"
#include "platform/real_time.h"

namespace {

constexpr int POLLS = 400;
constexpr int64_t WORK_NS = 2000000;  // the host time each pass takes, more than its machine time

int g_passes = 0;

// Like a player whose frames take longer to decode than they may: between two looks at the
// keyboard it works on the host for longer than the machine time the look costs, so the machine
// clock trails the host clock and no wait ever sleeps. 0 when a key came, 1 when none did.
int slow_program(int, char**) {
  for (g_passes = 0; g_passes < POLLS; ++g_passes) {
    const int64_t until = steady_now_ns() + WORK_NS;
    while (steady_now_ns() < until) {
    }
    if (bios_key_waiting(nullptr)) return 0;
  }
  return 1;
}

// Standard input replaced by a pipe for the test's length.
struct PipedInput {
  int saved = dup(STDIN_FILENO);
  int write_end = -1;
  PipedInput() {
    int ends[2];
    if (pipe(ends) != 0) return;
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    write_end = ends[1];
  }
  ~PipedInput() {
    if (write_end >= 0) close(write_end);
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
};

int run_plain_program(ProgramEntry entry, bool end_at_input_end) {
  MachineConfig config = default_machine_config();
  config.real_clock = true;
  Machine* machine = create_machine(config);
  Machine* previous = make_machine_current(machine);
  LaunchOptions options{};
  options.end_at_input_end = end_at_input_end;
  char name[] = "slow";
  char* argv[] = {name, nullptr};
  const int status = run_plain(*machine, {entry}, 1, argv, options);
  make_machine_current(previous);
  destroy_machine(machine);
  return status;
}

TEST(PlainRun, AProgramSlowerThanRealTimeSeesItsKey) {
  PipedInput input;
  ASSERT_GE(input.write_end, 0);
  ASSERT_EQ(write(input.write_end, "x", 1), 1);
  // Standard input stays open: only the key can end the program early.
  EXPECT_EQ(run_plain_program(slow_program, false), 0);
  EXPECT_LT(g_passes, POLLS);
}

TEST(PlainRun, TheEndOfInputEndsAProgramOnlyAKeyEnds) {
  for (bool end_at_input_end : {true, false}) {
    PipedInput input;
    ASSERT_GE(input.write_end, 0);
    close(input.write_end);
    input.write_end = -1;
    const int status = run_plain_program(slow_program, end_at_input_end);
    if (end_at_input_end) {
      // Ended by the front-end before the program gave up; the program's own status is not
      // reached.
      EXPECT_LT(g_passes, POLLS);
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(g_passes, POLLS) << "no key, and the program goes on to its own end";
      EXPECT_EQ(status, 1);
    }
  }
}

}  // namespace
