// A run of DAC entries in one call against the same entries written port by port: the same DAC
// state, the same machine time, and every event inside the run (retrace, IRQ 0 and its handler,
// a scripted key, the front-end's request to end) at the same machine time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/ports.h"
#include "tests/support/case_names.h"
#include "tests/support/machine_fixture.h"

namespace {

enum class Setup {
  NONE,
  HALF_WRITTEN_ENTRY,  // the write index set and one component written before the run
  READ_INDEX_SET,      // the last index written was the read index
  FAST_TIMER,          // IRQ 0 every 7 clocks, a handler that acknowledges it
  HANDLER_SETS_INDEX,  // the same, and the handler moves the DAC's write index
  LONG_HANDLER,        // a handler that outlasts the timer's period: the next request waits
                       // for the service point after its return
  INTERRUPTS_OFF,      // the flag clear: requests wait through the run
  KEY_INSIDE,          // a scripted key due 37 clocks into the run
};

// Whole entries (an index write and three data writes each), or the index written once and
// then a run of data writes, or the entries cut into runs of one to three with gaps between
// them, as a flic's colour chunk gives them.
enum class RunKind { ENTRIES, DATA, RUNS };

struct DacRunCase {
  const char* name;
  Setup setup;
  MachineTime start;  // the run's first access comes one clock after this
  uint8_t first;
  int count;          // entries, or data bytes
  uint8_t shift;      // entries only
  RunKind kind = RunKind::ENTRIES;
  int gap_scale = 1;  // runs only: 0 puts them end to end
};

std::ostream& operator<<(std::ostream& out, const DacRunCase& c) { return out << c.name; }

std::vector<MachineTime> g_handled;

void acknowledge_tick() {
  g_handled.push_back(machine_now(current_machine()));
  port_out(0x20, 0x20);
}

void move_index_and_acknowledge() {
  g_handled.push_back(machine_now(current_machine()));
  port_out(0x3C8, 0x42);
  port_out(0x20, 0x20);
}

constexpr int LONG_HANDLER_READS = 10;

void acknowledge_then_linger() {
  g_handled.push_back(machine_now(current_machine()));
  port_out(0x20, 0x20);
  for (int i = 0; i < LONG_HANDLER_READS; ++i) port_in(0x21);
}

InterruptHandler handler_for(Setup setup) {
  switch (setup) {
    case Setup::HANDLER_SETS_INDEX: return move_index_and_acknowledge;
    case Setup::LONG_HANDLER: return acknowledge_then_linger;
    default: return acknowledge_tick;
  }
}

// Port accesses in one run of the case's handler.
MachineTime handler_accesses(Setup setup) {
  switch (setup) {
    case Setup::HANDLER_SETS_INDEX: return 2;
    case Setup::LONG_HANDLER: return 1 + LONG_HANDLER_READS;
    default: return 1;
  }
}

void prepare(ScopedTestMachine& m, const DacRunCase& c) {
  switch (c.setup) {
    case Setup::NONE: break;
    case Setup::HALF_WRITTEN_ENTRY:
      port_out(0x3C8, c.first);
      port_out(0x3C9, 9);
      break;
    case Setup::READ_INDEX_SET: port_out(0x3C7, 3); break;
    case Setup::FAST_TIMER:
    case Setup::HANDLER_SETS_INDEX:
    case Setup::LONG_HANDLER:
    case Setup::INTERRUPTS_OFF:
      dos_set_vector(0x08, handler_for(c.setup));
      port_out(0x43, 0x34);  // channel 0, low then high, mode 2
      port_out(0x40, 7);
      port_out(0x40, 0);
      if (c.setup == Setup::INTERRUPTS_OFF) cpu_disable_interrupts();
      break;
    case Setup::KEY_INSIDE:
      add_scripted_key(m.keys, ScriptedKey{false, c.start + 37, 0x1E61});
      break;
  }
}

std::vector<uint8_t> triples_for(int count) {
  std::vector<uint8_t> triples(count > 0 ? static_cast<size_t>(count) * 3 : 0);
  for (size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<uint8_t>(i * 37 + 11);
  return triples;
}

void write_port_by_port(uint8_t first, const uint8_t* triples, int count, uint8_t shift) {
  for (int i = 0; i < count; ++i) {
    port_out(0x3C8, static_cast<uint8_t>(first + i));
    for (int c = 0; c < 3; ++c) port_out(0x3C9, static_cast<uint8_t>(triples[i * 3 + c] >> shift));
  }
}

// The case's entries as runs of 1, 2, 1, 3, 2 entries over and over, with 0, 1, 0, 2, 3
// entries left out after each; a count of 0 leaves nothing between the runs.
std::vector<DacEntryRun> runs_for(uint8_t first, const uint8_t* triples, int count, int gap_scale) {
  constexpr int LENGTHS[] = {1, 2, 1, 3, 2};
  constexpr int GAPS[] = {0, 1, 0, 2, 3};
  std::vector<DacEntryRun> runs;
  int entry = first;
  for (int done = 0, k = 0; done < count; ++k) {
    const int length = std::min(LENGTHS[k % 5], count - done);
    runs.push_back(DacEntryRun{triples + 3 * done, length, static_cast<uint8_t>(entry)});
    done += length;
    entry += length + GAPS[k % 5] * gap_scale;
  }
  return runs;
}

struct Outcome {
  VgaDac dac;
  MachineTime before;
  MachineTime after;
  std::vector<RecordedEvent> events;
  std::vector<MachineTime> handled;  // when the timer's handler ran
  uint64_t retraces_inside;
  std::vector<uint16_t> keys;  // what the BIOS buffer holds after the run
};

Outcome run(const DacRunCase& c, bool batched) {
  ScopedTestMachine m;
  g_handled.clear();
  prepare(m, c);
  machine_wait_until(*m, c.start);
  // A handler may run inside that wait; what counts is what happens during the run.
  g_handled.clear();
  m.state.events.clear();
  Outcome out{};
  out.before = machine_now(*m);
  const uint64_t retraces = m->retrace.begun;
  std::vector<uint8_t> triples = triples_for(c.count);
  if (c.kind == RunKind::DATA) {
    // After a half-written entry the data go on from where it stands.
    if (c.setup != Setup::HALF_WRITTEN_ENTRY) port_out(0x3C8, c.first);
    if (batched) {
      port_out_dac_data(triples.data(), c.count);
    } else {
      for (int i = 0; i < c.count; ++i) port_out(0x3C9, triples[static_cast<size_t>(i)]);
    }
  } else if (c.kind == RunKind::RUNS) {
    const std::vector<DacEntryRun> runs = runs_for(c.first, triples.data(), c.count, c.gap_scale);
    if (batched) {
      port_out_dac_runs(runs.data(), static_cast<int>(runs.size()), c.shift);
    } else {
      for (const DacEntryRun& r : runs) write_port_by_port(r.first, r.triples, r.count, c.shift);
    }
  } else if (batched) {
    port_out_dac_entries(c.first, triples.data(), c.count, c.shift);
  } else {
    write_port_by_port(c.first, triples.data(), c.count, c.shift);
  }
  out.after = machine_now(*m);
  out.dac = m->dac;
  out.events = m.state.events;
  out.handled = g_handled;
  out.retraces_inside = m->retrace.begun - retraces;
  for (int at = m->keyboard.head; at != m->keyboard.tail; at = (at + 1) % KEY_BUFFER_SLOTS) {
    out.keys.push_back(m->keyboard.ring[at]);
  }
  return out;
}

std::string event_text(const std::vector<RecordedEvent>& events) {
  std::string text;
  for (const RecordedEvent& e : events) {
    text += std::to_string(static_cast<int>(e.kind)) + "@" + std::to_string(e.time) + "=" +
            std::to_string(e.value) + "/" + std::to_string(e.data.size()) + " ";
  }
  return text;
}

void expect_same(const Outcome& batched, const Outcome& ported) {
  EXPECT_EQ(batched.before, ported.before);
  EXPECT_EQ(batched.after, ported.after);
  EXPECT_EQ(std::memcmp(batched.dac.rgb, ported.dac.rgb, sizeof batched.dac.rgb), 0);
  EXPECT_EQ(batched.dac.write_index, ported.dac.write_index);
  EXPECT_EQ(batched.dac.write_component, ported.dac.write_component);
  EXPECT_EQ(batched.dac.read_index, ported.dac.read_index);
  EXPECT_EQ(batched.dac.read_component, ported.dac.read_component);
  EXPECT_EQ(batched.dac.reading, ported.dac.reading);
  EXPECT_EQ(batched.dac.run_entries, ported.dac.run_entries);
  EXPECT_EQ(event_text(batched.events), event_text(ported.events));
  for (size_t i = 0; i < batched.events.size() && i < ported.events.size(); ++i) {
    EXPECT_EQ(batched.events[i].data, ported.events[i].data) << "event " << i;
  }
  EXPECT_EQ(batched.handled, ported.handled);
  EXPECT_EQ(batched.retraces_inside, ported.retraces_inside);
  EXPECT_EQ(batched.keys, ported.keys);
}

class DacRun : public testing::TestWithParam<DacRunCase> {};

}  // namespace

TEST_P(DacRun, GivesWhatThePortsGiveAtTheSameMachineTime) {
  const DacRunCase& c = GetParam();
  Outcome batched = run(c, true);
  Outcome ported = run(c, false);
  expect_same(batched, ported);
  const MachineTime count = c.count > 0 ? static_cast<MachineTime>(c.count) : 0;
  const MachineTime index_write = c.setup == Setup::HALF_WRITTEN_ENTRY ? 0 : 1;
  const MachineTime accesses = c.kind == RunKind::DATA ? index_write + count : 4 * count;
  EXPECT_EQ(ported.after - ported.before,
            accesses + handler_accesses(c.setup) * ported.handled.size())
      << "four port accesses an entry or one a data byte, and the handlers' own";
  // The case is about what it says: the event it puts inside the run does come inside it.
  switch (c.setup) {
    case Setup::FAST_TIMER:
    case Setup::HANDLER_SETS_INDEX:
    case Setup::LONG_HANDLER: EXPECT_GT(ported.handled.size(), 10u); break;
    case Setup::INTERRUPTS_OFF: EXPECT_TRUE(ported.handled.empty()); break;
    case Setup::KEY_INSIDE: EXPECT_EQ(ported.keys, std::vector<uint16_t>{0x1E61}); break;
    default: break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DacRun,
    testing::Values(
        DacRunCase{"quiet run of 16", Setup::NONE, 1000, 20, 16, 0},
        DacRunCase{"whole palette from 0 is one event", Setup::NONE, 1000, 0, 256, 2},
        DacRunCase{"past entry 255 wraps to 0", Setup::NONE, 1000, 250, 12, 0},
        DacRunCase{"wrapping to 0 starts a whole palette", Setup::NONE, 1000, 200, 312, 0},
        DacRunCase{"wrapping to 0 short of a whole palette", Setup::NONE, 1000, 200, 311, 0},
        DacRunCase{"two whole palettes in one run", Setup::NONE, 1000, 0, 600, 2},
        DacRunCase{"8-bit components keep their top 6 bits", Setup::NONE, 1000, 0, 40, 2},
        DacRunCase{"retrace starts on the first access", Setup::NONE, retrace_start(2) - 1, 0, 64, 0},
        DacRunCase{"retrace starts inside an entry", Setup::NONE, retrace_start(2) - 6, 0, 64, 0},
        DacRunCase{"retrace starts on the last access", Setup::NONE, retrace_start(2) - 4 * 8, 0, 8, 0},
        DacRunCase{"retrace starts one clock after the run", Setup::NONE, retrace_start(2) - 4 * 8 - 1, 0, 8, 0},
        DacRunCase{"retrace inside a whole palette", Setup::NONE, retrace_start(3) - 300, 0, 256, 2},
        DacRunCase{"timer interrupt at the boundary", Setup::NONE, 65536 - 8, 0, 16, 0},
        DacRunCase{"after a half-written entry", Setup::HALF_WRITTEN_ENTRY, 1000, 5, 10, 0},
        DacRunCase{"after the read index was set", Setup::READ_INDEX_SET, 1000, 0, 256, 0},
        DacRunCase{"interrupts every 7 clocks", Setup::FAST_TIMER, 2000, 0, 256, 2},
        DacRunCase{"a handler that moves the index", Setup::HANDLER_SETS_INDEX, 2000, 0, 64, 0},
        DacRunCase{"a handler longer than the timer's period", Setup::LONG_HANDLER, 2000, 0, 64, 0},
        DacRunCase{"requests wait while the flag is clear", Setup::INTERRUPTS_OFF, 2000, 0, 64, 0},
        DacRunCase{"a scripted key inside", Setup::KEY_INSIDE, 5000, 0, 32, 0},
        DacRunCase{"no entries", Setup::NONE, 1000, 0, 0, 0},
        DacRunCase{"a negative count is none", Setup::NONE, 1000, 0, -1, 0},
        DacRunCase{"data: a whole palette from 0 is one event", Setup::NONE, 1000, 0, 768, 0, RunKind::DATA},
        DacRunCase{"data: from entry 9 past 255 into a whole palette", Setup::NONE, 1000, 9, 1500, 0, RunKind::DATA},
        DacRunCase{"data: after a half-written entry", Setup::HALF_WRITTEN_ENTRY, 1000, 5, 40, 0, RunKind::DATA},
        DacRunCase{"data: after the read index was set", Setup::READ_INDEX_SET, 1000, 0, 768, 0, RunKind::DATA},
        DacRunCase{"data: retrace inside a whole palette", Setup::NONE, retrace_start(3) - 300, 0, 768, 0, RunKind::DATA},
        DacRunCase{"data: retrace on the last access", Setup::NONE, retrace_start(2) - 10, 0, 10, 0, RunKind::DATA},
        DacRunCase{"data: interrupts every 7 clocks", Setup::FAST_TIMER, 2000, 0, 768, 0, RunKind::DATA},
        DacRunCase{"data: a handler that moves the index", Setup::HANDLER_SETS_INDEX, 2000, 0, 200, 0, RunKind::DATA},
        DacRunCase{"data: a handler longer than the timer's period", Setup::LONG_HANDLER, 2000, 0, 200, 0, RunKind::DATA},
        DacRunCase{"data: requests wait while the flag is clear", Setup::INTERRUPTS_OFF, 2000, 0, 200, 0, RunKind::DATA},
        DacRunCase{"data: a scripted key inside", Setup::KEY_INSIDE, 5000, 0, 100, 0, RunKind::DATA},
        DacRunCase{"runs: quiet, with gaps", Setup::NONE, 1000, 20, 40, 2, RunKind::RUNS},
        DacRunCase{"runs: past entry 255 wrap to 0", Setup::NONE, 1000, 200, 60, 0, RunKind::RUNS},
        DacRunCase{"runs: end to end from 0 are one whole palette", Setup::NONE, 1000, 0, 256, 2, RunKind::RUNS, 0},
        DacRunCase{"runs: end to end past a whole palette", Setup::NONE, 1000, 0, 300, 0, RunKind::RUNS, 0},
        DacRunCase{"runs: retrace inside", Setup::NONE, retrace_start(2) - 150, 0, 90, 2, RunKind::RUNS},
        DacRunCase{"runs: retrace on the last access", Setup::NONE, retrace_start(2) - 4 * 9, 0, 9, 0, RunKind::RUNS},
        DacRunCase{"runs: after a half-written entry", Setup::HALF_WRITTEN_ENTRY, 1000, 5, 12, 0, RunKind::RUNS},
        DacRunCase{"runs: interrupts every 7 clocks", Setup::FAST_TIMER, 2000, 0, 90, 2, RunKind::RUNS},
        DacRunCase{"runs: a handler that moves the index", Setup::HANDLER_SETS_INDEX, 2000, 0, 64, 0, RunKind::RUNS},
        DacRunCase{"runs: a handler longer than the timer's period", Setup::LONG_HANDLER, 2000, 0, 64, 0, RunKind::RUNS},
        DacRunCase{"runs: requests wait while the flag is clear", Setup::INTERRUPTS_OFF, 2000, 0, 64, 0, RunKind::RUNS},
        DacRunCase{"runs: a scripted key inside", Setup::KEY_INSIDE, 5000, 0, 32, 0, RunKind::RUNS}),
    CaseNameField());

namespace {

// The front-end asks to end the program when a whole palette has been loaded: the program ends
// at the next service point, the first access of the entry after it.
void end_on_palette(Machine& machine, void* state, const MachineEvent& event) {
  if (event.kind != MachineEventKind::DAC) return;
  static_cast<std::vector<MachineTime>*>(state)->push_back(event.time);
  machine.quit_requested = true;
}

bool g_batched = false;
RunKind g_kind = RunKind::ENTRIES;

// The run is ended from inside by the request, which unwinds nothing: its entries live outside
// the program, as a DOS program's data would.
const std::vector<uint8_t> TRIPLES_300 = triples_for(300);
// End to end from 0: the 256th entry completes a whole palette inside a run.
const std::vector<DacEntryRun> RUNS_300 = runs_for(0, TRIPLES_300.data(), 300, 0);

int load_300_entries(int, char**) {
  const std::vector<uint8_t>& triples = TRIPLES_300;
  if (g_kind == RunKind::DATA) {
    port_out(0x3C8, 0);
    if (g_batched) {
      port_out_dac_data(triples.data(), 900);
    } else {
      for (int i = 0; i < 900; ++i) port_out(0x3C9, triples[static_cast<size_t>(i)]);
    }
  } else if (g_kind == RunKind::RUNS) {
    const std::vector<DacEntryRun>& runs = RUNS_300;
    if (g_batched) {
      port_out_dac_runs(runs.data(), static_cast<int>(runs.size()), 0);
    } else {
      for (const DacEntryRun& r : runs) write_port_by_port(r.first, r.triples, r.count, 0);
    }
  } else if (g_batched) {
    port_out_dac_entries(0, triples.data(), 300, 0);
  } else {
    write_port_by_port(0, triples.data(), 300, 0);
  }
  return 0;
}

struct Ended {
  int status;
  MachineTime at;
  VgaDac dac;
  std::vector<MachineTime> palettes;
};

Ended end_inside_a_run(bool batched, RunKind kind) {
  ScopedTestMachine m;
  Ended ended{};
  m->frontend.state = &ended.palettes;
  m->frontend.on_event = end_on_palette;
  m->exit_status = 7;
  g_batched = batched;
  g_kind = kind;
  ended.status = run_machine_program(*m, {load_300_entries}, 1, nullptr);
  ended.at = machine_now(*m);
  ended.dac = m->dac;
  return ended;
}

}  // namespace

class DacRunEnd : public testing::TestWithParam<RunKind> {};

TEST_P(DacRunEnd, TheFrontEndsRequestToEndIsTakenAtTheSameAccess) {
  Ended batched = end_inside_a_run(true, GetParam());
  Ended ported = end_inside_a_run(false, GetParam());
  ASSERT_EQ(ported.palettes.size(), 1u);
  EXPECT_EQ(ported.status, 7) << "ended by the request, not by the program's return";
  EXPECT_EQ(ported.at, ported.palettes[0] + 1) << "at the access after the palette's last";
  EXPECT_EQ(batched.status, ported.status);
  EXPECT_EQ(batched.at, ported.at);
  EXPECT_EQ(batched.palettes, ported.palettes);
  EXPECT_EQ(std::memcmp(batched.dac.rgb, ported.dac.rgb, sizeof batched.dac.rgb), 0);
  EXPECT_EQ(batched.dac.write_index, ported.dac.write_index);
  EXPECT_EQ(batched.dac.write_component, ported.dac.write_component);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DacRunEnd,
                         testing::Values(RunKind::ENTRIES, RunKind::DATA, RunKind::RUNS),
                         [](const testing::TestParamInfo<RunKind>& info) {
                           switch (info.param) {
                             case RunKind::DATA: return std::string("data");
                             case RunKind::RUNS: return std::string("runs");
                             default: return std::string("entries");
                           }
                         });
