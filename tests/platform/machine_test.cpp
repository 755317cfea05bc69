// The machine as a whole: the schedule of timed sources, and a reset that gives power-on values
// without installing anything again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::string> g_fired;
std::vector<MachineTime> g_fired_at;
MachineTime g_test_source_time = NEVER;

void note(const char* what) {
  g_fired.emplace_back(what);
  g_fired_at.push_back(machine_now(current_machine()));
}

// The row's state is its own time: firing once, it comes no more.
void fire_test_source(Machine&, void* state) {
  note("test");
  *static_cast<MachineTime*>(state) = NEVER;
}
void note_retrace(Machine&, void*) { note("retrace"); }
void note_irq() {
  note("irq");
  port_out(0x20, 0x20);
}

}  // namespace

TEST(Schedule, ANewSourceIsOneRowAndTheClockJumpsStraightToIt) {
  ScopedTestMachine m;
  g_fired.clear();
  g_fired_at.clear();
  const int rows = m->schedule.count;
  g_test_source_time = 1000003;  // between two retraces and two timer interrupts
  add_timed_source(*m, &g_test_source_time, fire_test_source, &g_test_source_time);
  EXPECT_EQ(m->schedule.count, rows + 1);
  EXPECT_EQ(next_timed_event(*m), 0u) << "retrace 0 is still due at power on";
  machine_wait_until(*m, 2000000);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired_at[0], 1000003u) << "the source fired at its own time, not at a later event";
  EXPECT_EQ(g_test_source_time, NEVER);
  machine_wait_until(*m, 4000000);
  EXPECT_EQ(g_fired.size(), 1u) << "a source at NEVER does not fire";
}

// A device that sets its time outside its own firing tells the schedule, which then keeps to
// the new time, earlier or later than the one it had.
TEST(Schedule, ASourceMovedByItsDeviceFiresAtItsNewTime) {
  struct Case {
    const char* name;
    MachineTime first;  // the time the source is added with
    MachineTime moved;  // where it is moved at 900000, before that comes
  };
  // 900005 comes before the next retrace (902357) and timer interrupt (917504): nothing else
  // makes the schedule look at its sources again on the way there.
  const Case cases[] = {
      {"earlier", 1500001, 900005},
      {"later", 900005, 1500001},
      {"from never", NEVER, 900005},
  };
  for (const Case& c : cases) {
    ScopedTestMachine m;
    g_fired.clear();
    g_fired_at.clear();
    g_test_source_time = c.first;
    add_timed_source(*m, &g_test_source_time, fire_test_source, &g_test_source_time);
    machine_wait_until(*m, 900000);
    g_test_source_time = c.moved;
    schedule_changed(*m);
    machine_wait_until(*m, 2000000);
    ASSERT_EQ(g_fired.size(), 1u) << c.name;
    EXPECT_EQ(g_fired_at[0], c.moved) << c.name;
  }
}

// At equal times the rows fire in the order they were added: the retrace, then the timer (whose
// interrupt is taken at once), then anything added later.
TEST(Schedule, SourcesDueTogetherFireInTheOrderTheyWereAdded) {
  struct Case {
    const char* name;
    MachineTime at;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"retrace", retrace_start(5), {"retrace", "test"}},
      {"timer", 65536 * 3, {"irq", "test"}},
  };
  for (const Case& c : cases) {
    ScopedTestMachine m;
    m->frontend.on_retrace = note_retrace;
    dos_set_vector(0x08, note_irq);
    g_test_source_time = c.at;
    add_timed_source(*m, &g_test_source_time, fire_test_source, &g_test_source_time);
    g_fired.clear();
    g_fired_at.clear();
    machine_wait_until(*m, c.at + 1);
    // The timer's handler costs a port access before the later row's turn comes.
    std::vector<std::string> from_then;
    for (size_t i = 0; i < g_fired.size(); ++i) {
      if (g_fired_at[i] >= c.at) from_then.push_back(g_fired[i]);
    }
    EXPECT_EQ(from_then, c.order) << c.name;
  }
}

namespace {

// A little of everything: a mode set, palette writes, the timer reprogrammed, ticks, keys.
int exercise_devices(int, char**) {
  bios_set_video_mode(0x13);
  port_out(0x3C8, 7);
  for (int i = 0; i < 9; ++i) port_out(0x3C9, static_cast<uint8_t>(i * 7));
  port_out(0x43, 0x34);
  port_out(0x40, 0xA9);
  port_out(0x40, 0x04);
  for (int i = 0; i < 3; ++i) {
    while ((port_in(0x3DA) & 8) == 0) {
    }
    while ((port_in(0x3DA) & 8) != 0) {
    }
  }
  BiosTickReading ticks = bios_read_tick_count();
  dos_printf("%u %u %u\n", ticks.cx, ticks.dx, static_cast<unsigned>(port_in(0x3C8)));
  dos_far_alloc(4000);
  dos_open_read_only("/proc/self/exe");
  return bios_read_key() & 0xFF;
}

std::vector<RecordedEvent> run_exercise(ScopedTestMachine& m) {
  m.state.events.clear();
  add_scripted_key(m.keys, ScriptedKey{false, PIT_INPUT_HZ / 5, 0x1E61});
  EXPECT_EQ(run_machine_program(*m, {exercise_devices}, 1, nullptr), 'a');
  return m.state.events;
}

testing::AssertionResult same_events(const std::vector<RecordedEvent>& a,
                                     const std::vector<RecordedEvent>& b) {
  if (a.size() != b.size()) {
    return testing::AssertionFailure() << a.size() << " events against " << b.size();
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].time != b[i].time || a[i].value != b[i].value ||
        a[i].data != b[i].data) {
      return testing::AssertionFailure()
             << "event " << i << ": kind " << int(a[i].kind) << " at " << a[i].time << " value "
             << a[i].value << " against kind " << int(b[i].kind) << " at " << b[i].time
             << " value " << b[i].value;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace

TEST(MachineReset, GivesPowerOnValuesAndInstallsNothingAgain) {
  ScopedTestMachine fresh;
  std::vector<RecordedEvent> first = run_exercise(fresh);
  const int handlers = fresh->bus.count;
  const int sources = fresh->schedule.count;

  // Leave state behind in every device, then reset.
  port_out(0x21, 0x01);
  port_out(0x3C7, 3);
  machine_push_key(*fresh, 0x3920);
  dos_set_vector(0x08, nullptr);
  void* held = dos_alloc_block(1000);
  ASSERT_NE(held, nullptr);
  ASSERT_GE(dos_open_read_only("/proc/self/exe"), 0);
  reset_machine(*fresh);

  EXPECT_EQ(fresh->bus.count, handlers) << "no port handler is installed twice";
  EXPECT_EQ(fresh->schedule.count, sources) << "no timed source is added twice";
  EXPECT_EQ(machine_now(*fresh), 0u);
  EXPECT_EQ(fresh->dos_memory.used, 0u) << "the block went back";
  EXPECT_FALSE(fresh->dos_files.handles[5].open);
  EXPECT_EQ(port_in(0x21), 0x00) << "the mask is cleared";
  EXPECT_EQ(port_in(0x3C7), 0x00);
  EXPECT_FALSE(bios_key_waiting(nullptr));

  // Those reads cost machine time: once more back to power on, and the same program then runs
  // exactly as on a machine just built.
  reset_machine(*fresh);
  EXPECT_EQ(fresh->bus.count, handlers);
  EXPECT_EQ(fresh->schedule.count, sources);
  std::vector<RecordedEvent> again = run_exercise(fresh);
  ScopedTestMachine other;
  std::vector<RecordedEvent> on_new = run_exercise(other);
  EXPECT_TRUE(same_events(again, on_new));
  EXPECT_TRUE(same_events(first, on_new));
  EXPECT_FALSE(first.empty());
}
