// What a run is started with besides its command line: the owner's context record and the
// animation's offset, seen by that run alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos.h"
#include "platform/program_context.h"
#include "tests/support/machine_fixture.h"

namespace {

// What the program last found; a file global of the test's, so that a run without a context
// can still say what it saw.
struct Seen {
  bool ran;
  void* context;
  uint32_t animation_offset;
};
Seen g_seen;

int note_what_it_was_handed(int, char**) {
  g_seen = {true, program_context(), program_animation_offset()};
  return 0;
}

int note_and_exit(int, char**) {
  g_seen = {true, program_context(), program_animation_offset()};
  dos_exit(3);
}

struct RunCase {
  const char* what;
  ProgramSpec spec;
  int status;
};

TEST(ProgramContext, EachRunSeesWhatItWasStartedWithAndNothingOfTheRunBefore) {
  int first_record = 0;
  int second_record = 0;
  // In this order, on one machine: each run follows one that was handed something else, and
  // the runs that end through DOS's exit leave by another way than a return.
  const RunCase runs[] = {
      {"a context and another image's offset", {note_what_it_was_handed, &first_record, 91070}, 0},
      {"nothing, after a run that had both", {note_what_it_was_handed, nullptr, 0}, 0},
      {"another context and offset, ending by exit", {note_and_exit, &second_record, 4096}, 3},
      {"nothing, after a run that ended by exit", {note_and_exit, nullptr, 0}, 3},
      {"an offset alone", {note_what_it_was_handed, nullptr, 512}, 0},
      {"a context alone", {note_what_it_was_handed, &first_record, 0}, 0},
  };
  ScopedTestMachine m;
  for (const RunCase& run : runs) {
    g_seen = {};
    EXPECT_EQ(run_machine_program(*m, run.spec, 1, nullptr), run.status) << run.what;
    EXPECT_TRUE(g_seen.ran) << run.what;
    EXPECT_EQ(g_seen.context, run.spec.context) << run.what;
    EXPECT_EQ(g_seen.animation_offset, run.spec.animation_offset) << run.what;
    // Between runs the machine, still current, hands nothing to anybody.
    EXPECT_EQ(program_context(), nullptr) << "after " << run.what;
    EXPECT_EQ(program_animation_offset(), 0u) << "after " << run.what;
  }
}

TEST(ProgramContext, WithoutAMachineThereIsNothing) {
  Machine* previous = make_machine_current(nullptr);
  EXPECT_EQ(program_context(), nullptr);
  EXPECT_EQ(program_animation_offset(), 0u);
  make_machine_current(previous);
}

}  // namespace
