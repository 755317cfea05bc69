// The machine as a whole: the schedule of timed sources, and a reset that gives power-on values
// without installing anything again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

// Same index, same firing: note() adds to both lists, and a test clears both before the events it
// checks.
std::vector<std::string> g_fired;
std::vector<MachineTime> g_fired_at;
// The schedule holds the address of this time and reads through it, so it is a global that
// outlives each test's machine. The tests pass the same address as the state, which lets the
// firing set its own row to NEVER.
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
// Standing in for the BIOS handler, this has to send the end-of-interrupt (0x20 to port 0x20)
// itself; without it the interrupt controller would hold back later timer interrupts.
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
  // Retraces and timer interrupts go on during these two million ticks, so the schedule is gone
  // through many times with the row at NEVER.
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
    // Writing the time through the pointer tells the schedule nothing. In the "later" case the
    // row, moved from 900005 to 1500001, must fire once at the new time and not also at the old
    // one.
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
    // One tick beyond the time, so that rows due exactly then have fired.
    machine_wait_until(*m, c.at + 1);
    // The timer's handler costs a port access before the later row's turn comes.
    std::vector<std::string> from_then;
    for (size_t i = 0; i < g_fired.size(); ++i) {
      // Earlier firings are in the lists too, such as the interrupts at 65536 and 131072 before
      // the one at 196608, and are left out here.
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
  // Nine writes make three whole entries of red, green and blue, 7 to 9, the index moving on after
  // each third write. The values reach 56, within the DAC's 6 bits.
  for (int i = 0; i < 9; ++i) port_out(0x3C9, static_cast<uint8_t>(i * 7));
  port_out(0x43, 0x34);
  // Low byte, then high byte, as 0x34 announced: 0x04A9 = 1193, and 1193182 / 1193 gives about
  // 1000 interrupts a second.
  port_out(0x40, 0xA9);
  port_out(0x40, 0x04);
  for (int i = 0; i < 3; ++i) {
    // Waits for bit 3, vertical retrace, to come on and then to go off; with the first loop alone,
    // all three passes could fall in the same retrace. The port reads themselves move machine time
    // on, or neither loop would end.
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
  // Events of the setup or of an earlier run are dropped, and the key is scripted anew, since the
  // program's closing bios_read_key needs one in each run. The list is returned as a copy, so a
  // later run does not change it.
  m.state.events.clear();
  add_scripted_key(m.keys, ScriptedKey{false, PIT_INPUT_HZ / 5, 0x1E61});
  EXPECT_EQ(run_machine_program(*m, {exercise_devices}, 1, nullptr), 'a');
  return m.state.events;
}

testing::AssertionResult same_events(const std::vector<RecordedEvent>& a,
                                     const std::vector<RecordedEvent>& b) {
  // Checked first so that one index fits both lists. A difference in `data` alone also fails,
  // though the message prints just kind, time and value.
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
  // Has to come before the port reads below, which move the clock.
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
  // Two empty lists would count as the same, so the comparisons mean something only with events in
  // them.
  EXPECT_FALSE(first.empty());
}

// Every row of the device table, by name: what the row's install makes of a machine built from
// a configuration unlike the default, and what the row's reset must give back. The power-on
// values are those of a machine just built, never written out here.
namespace {

MachineConfig unusual_config() {
  // Each setting is looked at by one row's case: the refused mode by vga, the base 0x240 by
  // sound_blaster, the ticks by bios_time and the 64 KB by dos_memory.
  MachineConfig config = default_machine_config();
  config.refuses_mode_13h = true;
  config.sound_base = 0x240;
  config.start_ticks = 12345;
  config.memory_bytes = 64 * 1024;
  return config;
}

int g_retraces = 0;
void count_retrace(Machine&, void*) { g_retraces++; }
void stand_in_handler() {}

using Look = std::vector<int64_t>;

struct DeviceCase {
  const char* device;              // the row's name
  bool (*installed)(Machine& m);   // on a machine built from unusual_config(); null: no install
  void (*disturb)(Machine& m);     // leaves state behind, as a program would
  // A flat list of numbers, so two states compare with ==. Pointers go in as the result of a
  // comparison, since addresses can differ between machines.
  Look (*look)(const Machine& m);  // the state the row's reset gives back
};

const DeviceCase DEVICE_CASES[] = {
    {"scheduler", nullptr, [](Machine& m) { machine_wait_until(m, 100000); },
     [](const Machine& m) { return Look{int64_t(m.clock.now)}; }},
    {"interrupts", nullptr,
     [](Machine&) {
       cpu_disable_interrupts();
       dos_set_vector(0x61, stand_in_handler);
     },
     [](const Machine& m) {
       return Look{m.cpu.interrupts_enabled, m.cpu.handler_depth, m.cpu.vectors[0x61] != nullptr};
     }},
    {"vga",
     [](Machine& m) {
       // The configuration refuses mode 13h, so the screen must still be in text mode 3.
       bios_set_video_mode(0x13);
       return m.vga.mode == 0x03;
     },
     [](Machine& m) {
       bios_set_video_mode(0x13);
       m.vga.memory[100] = 9;
       m.vga.memory[0xFFFF] = 9;
     },
     [](const Machine& m) { return Look{m.vga.memory[100], m.vga.memory[0xFFFF]}; }},
    {"vga_dac",
     [](Machine&) {
       port_out(0x3C7, 1);  // entry 1 of the text palette: blue, 0 0 42
       // Each read moves on to the next component, so red and green are read in statements of
       // their own and in this order.
       const int red = port_in(0x3C9);
       const int green = port_in(0x3C9);
       return red == 0 && green == 0 && port_in(0x3C9) == 42;
     },
     [](Machine&) {
       port_out(0x3C8, 0);
       // Three writes fill entry 0 and the fourth starts entry 1, so both the index and the
       // component are off their start values. The single read of entry 5 does the same for the
       // read side.
       for (int i = 0; i < 4; ++i) port_out(0x3C9, 1);
       port_out(0x3C7, 5);
       port_in(0x3C9);
     },
     [](const Machine& m) {
       return Look{m.dac.write_index, m.dac.write_component, m.dac.read_index,
                   m.dac.read_component, m.dac.reading,     m.dac.run_entries};
     }},
    {"vga_status",
     [](Machine& m) {
       g_retraces = 0;
       m.frontend.on_retrace = count_retrace;
       machine_wait_until(m, PIT_INPUT_HZ / 10);
       m.frontend.on_retrace = nullptr;
       return g_retraces > 0 && port_in(0x3DA) != 0xFF;
     },
     [](Machine& m) {
       machine_wait_until(m, 2000000);
       port_in(0x3DA);
     },
     [](const Machine& m) {
       return Look{int64_t(m.retrace.next), int64_t(m.retrace.next_start),
                   int64_t(m.retrace.last_start), int64_t(m.retrace.begun),
                   m.retrace.last_status_read};
     }},
    {"pit_8253",
     [](Machine& m) {
       // Two full counts of 65536 must add two ticks. The low word is enough, as the count starts
       // at 12345 and does not carry here.
       const uint32_t before = bios_read_tick_count().dx;
       machine_wait_until(m, machine_now(m) + 65536 * 2);
       const bool counting = bios_read_tick_count().dx == before + 2;
       port_out(0x43, 0x34);
       port_out(0x40, 0xE8);  // divisor 1000
       port_out(0x40, 0x03);
       return counting && port_latch_timer_reads() < 1000;
     },
     [](Machine&) {
       port_out(0x43, 0x34);
       port_out(0x40, 0xA9);
       port_out(0x40, 0x04);
       // A latch command for channel 0 whose count is never read, so the latch is still held when
       // the state is looked at.
       port_out(0x43, 0x00);
     },
     [](const Machine& m) {
       return Look{m.pit.mode,          m.pit.access,  m.pit.divisor,
                   int64_t(m.pit.count_start), m.pit.latched, int64_t(m.pit.next_interrupt)};
     }},
    {"pic_8259", [](Machine&) { return port_in(0x21) == 0x00; },
     [](Machine&) { port_out(0x21, 0x01); },
     [](const Machine& m) {
       return Look{m.pic.irq0_pending, m.pic.irq0_in_service, m.pic.read_isr, m.pic.mask};
     }},
    {"keyboard", nullptr, [](Machine& m) { machine_push_key(m, 0x3920); },
     [](const Machine& m) { return Look{m.keyboard.head, m.keyboard.tail}; }},
    {"sound_blaster",
     [](Machine& m) {
       // The DSP's reset: 1 to base + 6, a wait (100 ticks is about 84 microseconds), then 0,
       // after which 0xAA can be read at base + 0xA. At 0x22A, outside the configured base,
       // nothing answers and the read gives 0xFF.
       port_out(0x246, 1);
       machine_wait_until(m, machine_now(m) + 100);
       port_out(0x246, 0);
       return port_in(0x24A) == 0xAA && port_in(0x22A) == 0xFF;
     },
     [](Machine& m) {
       port_out(0x226, 1);
       machine_wait_until(m, machine_now(m) + 100);
       port_out(0x226, 0);
       port_out(0x22C, 0xD1);
       port_out(0x22C, 0x10);
       // 0x10 takes the byte after it as a sample, here 0x90. The second 0x10 gets none, and the
       // reset raised after it is not lowered again, so the card is left in the middle of things.
       port_out(0x22C, 0x90);
       port_out(0x22C, 0x10);
       port_out(0x226, 1);
     },
     [](const Machine& m) {
       return Look{m.sound.reset_held,     int64_t(m.sound.reset_raised_at),
                   int64_t(m.sound.busy_until), m.sound.pending_command,
                   m.sound.speaker_on,     m.sound.read_count,
                   m.sound.dac_level,      m.sound.samples_sent};
     }},
    {"bios_time",
     [](Machine&) {
       const BiosTickReading r = bios_read_tick_count();
       return ((uint32_t{r.cx} << 16) | r.dx) == 12345;
     },
     [](Machine& m) {
       // The wait comes first: the BIOS handler must count these three ticks, which
       // stand_in_handler would not do.
       machine_wait_until(m, 65536 * 3);
       dos_set_vector(0x08, stand_in_handler);
     },
     [](const Machine& m) {
       return Look{m.bios_time.tick_count, m.bios_time.midnight, m.bios_time.days,
                   m.cpu.vectors[0x08] == bios_timer_interrupt};
     }},
    {"dos_console", nullptr, [](Machine&) { dos_printf("\x1b[1;31mX\x1b[2"); },
     [](const Machine& m) {
       // The text printed above sets an attribute and then stops inside its second escape
       // sequence, so the parser is left with that sequence unfinished.
       return Look{m.dos_console.ansi.phase, m.dos_console.ansi.param_count,
                   m.dos_console.ansi.sgr_attribute, m.dos_console.pending_scan};
     }},
    {"dos_files", nullptr, [](Machine&) { dos_open_read_only("/proc/self/exe"); },
     [](const Machine& m) {
       Look open;
       for (const DosFile& file : m.dos_files.handles) open.push_back(file.open);
       open.push_back(m.dos_files.reads);
       return open;
     }},
    {"dos_memory",
     [](Machine&) {
       // Either block would fit alone, but 30000 + 40000 = 70000 is more than the 65536
       // configured.
       void* first = dos_alloc_block(30000);
       void* second = dos_alloc_block(40000);
       return first != nullptr && second == nullptr;
     },
     [](Machine&) { dos_alloc_block(1000); },
     [](const Machine& m) {
       return Look{int64_t(m.dos_memory.used), m.dos_memory.blocks != nullptr,
                   m.dos_memory.allocations};
     }},
    {"dos_clock", nullptr,
     [](Machine& m) {
       machine_wait_until(m, 65536 * 3);
       dos_clock_start(m);
     },
     [](const Machine& m) { return Look{m.dos_clock.start_ms, m.dos_clock.last_ms}; }},
    {"dos_errors", nullptr, [](Machine&) { dos_open_read_only("/no/such/file"); },
     [](const Machine& m) { return Look{m.dos_error.number}; }},
    {"bios_video", nullptr,
     [](Machine&) {
       bios_set_video_mode(0x13);
       dos_printf("here");
     },
     [](const Machine& m) {
       Look screen{m.vga.mode, m.vga.cursor_row, m.vga.cursor_column};
       for (size_t i = 0; i < 32; ++i) screen.push_back(m.vga.memory[TEXT_MEMORY_OFFSET + i]);
       return screen;
     }},
};

// Names compare by content. Null means no case: the install and reset tests then pass over the
// row, and the pairing test is the one that reports it.
const DeviceCase* case_of(const char* device) {
  for (const DeviceCase& c : DEVICE_CASES) {
    if (std::string(c.device) == device) return &c;
  }
  return nullptr;
}

}  // namespace

TEST(MachineDevices, EveryRowHasItsCaseHereAndEveryCaseItsRow) {
  for (const MachineDevice& row : machine_devices()) {
    EXPECT_NE(case_of(row.name), nullptr) << "the device row " << row.name << " has no case here";
  }
  for (const DeviceCase& c : DEVICE_CASES) {
    bool found = false;
    for (const MachineDevice& row : machine_devices()) found = found || std::string(row.name) == c.device;
    EXPECT_TRUE(found) << "the case " << c.device << " has no row in the device table";
  }
}

TEST(MachineDevices, EachRowInstallsItsDeviceAsTheConfigurationSays) {
  for (const MachineDevice& row : machine_devices()) {
    const DeviceCase* c = case_of(row.name);
    if (c == nullptr || row.install == nullptr) continue;
    // Ends the test instead of calling through a null pointer: a row that installs something needs
    // an `installed` check.
    ASSERT_NE(c->installed, nullptr) << row.name << " installs something its case does not look at";
    ScopedTestMachine m(unusual_config());
    EXPECT_TRUE(c->installed(*m)) << row.name;
  }
}

TEST(MachineDevices, AResetGivesEachDeviceBackWhatAMachineJustBuiltHas) {
  for (const MachineDevice& row : machine_devices()) {
    const DeviceCase* c = case_of(row.name);
    if (c == nullptr) continue;
    ScopedTestMachine fresh;
    const Look power_on = c->look(*fresh);
    // Built after `power_on` is taken, so that calls in `disturb` that name no machine, such as
    // port_out, reach this one.
    ScopedTestMachine m;
    c->disturb(*m);
    // If the disturbance did not show in what `look` reads, the comparison after the reset would
    // pass even with nothing reset.
    EXPECT_NE(c->look(*m), power_on) << row.name << ": the case leaves nothing to reset";
    reset_machine(*m);
    EXPECT_EQ(c->look(*m), power_on) << row.name;
  }
}
