// Timer channel 0, the BIOS tick count and the interrupt path that keeps it.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

uint8_t latched_high_byte() {
  port_out(0x43, 0x00);
  port_in(0x40);
  return port_in(0x40);
}

uint32_t ticks() {
  BiosTickReading r = bios_read_tick_count();
  return (uint32_t{r.cx} << 16) | r.dx;
}

int g_handler_calls = 0;
void counting_handler() {
  g_handler_calls++;
  port_out(0x20, 0x20);
}

}  // namespace

TEST(Timer, LatchedHighByteFallsOncePer256ClocksInMode2) {
  ScopedTestMachine m;
  port_out(0x43, 0x34);
  port_out(0x40, 0);
  port_out(0x40, 0);
  uint8_t previous = latched_high_byte();
  for (int i = 0; i < 600; ++i) {
    MachineTime before = machine_now(*m);
    uint8_t high = latched_high_byte();
    // An unchanged high byte is never seen twice: the read waits for the change.
    EXPECT_NE(high, previous);
    EXPECT_LE(machine_now(*m) - before, 260u);
    EXPECT_EQ(uint8_t(previous - high), 1) << "at read " << i;
    previous = high;
  }
}

TEST(Timer, TheBiosCountsTicksAtAbout18Point2PerSecond) {
  ScopedTestMachine m;
  uint32_t start = ticks();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ * 10);
  EXPECT_EQ(ticks() - start, 182u);
}

TEST(Timer, MidnightWrapsTheCountAndSetsTheFlagOnce) {
  MachineConfig config = default_machine_config();
  config.start_ticks = TICKS_PER_DAY - 2;
  ScopedTestMachine m(config);
  machine_wait_until(*m, 65536 * 3);
  BiosTickReading r = bios_read_tick_count();
  EXPECT_EQ(r.al, 1);
  EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 1u);
  EXPECT_EQ(bios_read_tick_count().al, 0);
}

TEST(Timer, AnInstalledHandlerReplacesTheBiosCountAtTheProgrammedRate) {
  ScopedTestMachine m;
  g_handler_calls = 0;
  InterruptHandler bios = dos_get_vector(0x08);
  uint32_t start = ticks();
  cpu_disable_interrupts();
  port_out(0x43, 0x34);
  port_out(0x40, 0xA9);  // divisor 1193: 1000 interrupts a second
  port_out(0x40, 0x04);
  dos_set_vector(0x08, counting_handler);
  cpu_enable_interrupts();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_NEAR(g_handler_calls, 1000, 2);
  EXPECT_EQ(ticks(), start);  // the BIOS handler never ran
  dos_set_vector(0x08, bios);
  port_out(0x43, 0x34);
  port_out(0x40, 0);
  port_out(0x40, 0);
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_NEAR(double(ticks() - start), 18.2, 1.0);
}

TEST(Timer, InterruptsWaitWhileTheFlagIsClear) {
  ScopedTestMachine m;
  uint32_t start = ticks();
  cpu_disable_interrupts();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_EQ(ticks(), start);
  cpu_enable_interrupts();  // the one pending request the 8259 kept arrives now
  EXPECT_EQ(ticks(), start + 1);
}

namespace {

// OCW3 chooses what port 20h reads: 0Ah the request register, 0Bh the in-service register.
uint8_t g_isr_in_handler = 0xFF;
uint8_t g_irr_in_handler = 0xFF;
void reading_handler() {
  port_out(0x20, 0x0B);
  g_isr_in_handler = port_in(0x20);
  port_out(0x20, 0x0A);
  g_irr_in_handler = port_in(0x20);
  port_out(0x20, 0x20);
}

}  // namespace

TEST(Pic, Ocw3ChoosesTheRequestOrTheInServiceRegister) {
  ScopedTestMachine m;
  cpu_disable_interrupts();
  machine_wait_until(*m, machine_now(*m) + 65536 * 2);  // IRQ 0 is requested and held
  port_out(0x20, 0x0A);
  EXPECT_EQ(port_in(0x20), 0x01) << "IRQ 0 waits in the request register";
  port_out(0x20, 0x0B);
  EXPECT_EQ(port_in(0x20), 0x00) << "nothing is in service";
  port_out(0x20, 0x08);  // an OCW3 without a read command keeps the choice
  EXPECT_EQ(port_in(0x20), 0x00);
  port_out(0x20, 0x0A);
  EXPECT_EQ(port_in(0x20), 0x01);

  InterruptHandler bios = dos_get_vector(0x08);
  dos_set_vector(0x08, reading_handler);
  cpu_enable_interrupts();  // the held request is delivered now
  EXPECT_EQ(g_isr_in_handler, 0x01) << "IRQ 0 is in service inside its handler";
  EXPECT_EQ(g_irr_in_handler, 0x00) << "and no longer requested";
  port_out(0x20, 0x0B);
  EXPECT_EQ(port_in(0x20), 0x00) << "the handler's EOI ended the service";
  dos_set_vector(0x08, bios);
}

namespace {

// How the timer is set up before a latch and its two reads.
enum class TimerSetup {
  BIOS,            // mode 3, divisor 65536, as at power on
  MODE_2,          // mode 2, divisor 65536: the frame clock's setting
  LOW_BYTE_ONLY,   // access mode 1: each read gives the low byte, the second one live
  HIGH_BYTE_ONLY,  // access mode 2
  FAST_TIMER,      // IRQ 0 every 3 clocks, a handler that acknowledges it
  HANDLER_LATCHES, // the same, and the handler latches and reads the count itself
};

struct LatchCase {
  const char* name;
  TimerSetup setup;
  MachineTime start;  // the first latch comes one clock after this
};

std::vector<MachineTime> g_ticks_at;

void acknowledge() {
  g_ticks_at.push_back(machine_now(current_machine()));
  port_out(0x20, 0x20);
}

void latch_and_acknowledge() {
  g_ticks_at.push_back(machine_now(current_machine()));
  port_out(0x43, 0x00);
  port_in(0x40);
  port_out(0x20, 0x20);
}

void set_up_timer(TimerSetup setup) {
  auto program = [](uint8_t command, uint8_t low, uint8_t high) {
    port_out(0x43, command);
    port_out(0x40, low);
    if ((command & 0x30) == 0x30) port_out(0x40, high);
  };
  switch (setup) {
    case TimerSetup::BIOS: break;
    case TimerSetup::MODE_2: program(0x34, 0, 0); break;
    case TimerSetup::LOW_BYTE_ONLY: program(0x14, 0xF0, 0); break;
    case TimerSetup::HIGH_BYTE_ONLY: program(0x24, 0x30, 0); break;
    case TimerSetup::FAST_TIMER:
    case TimerSetup::HANDLER_LATCHES:
      dos_set_vector(0x08, setup == TimerSetup::FAST_TIMER ? acknowledge : latch_and_acknowledge);
      program(0x34, 3, 0);
      break;
  }
}

struct LatchOutcome {
  std::vector<uint16_t> reads;
  std::vector<MachineTime> times;  // machine time after each latch and its reads
  std::vector<MachineTime> ticks;  // when the timer's handler ran
  Pit8253 pit;
};

LatchOutcome latch_reads(const LatchCase& c, bool in_one_call) {
  ScopedTestMachine m;
  set_up_timer(c.setup);
  machine_wait_until(*m, c.start);
  g_ticks_at.clear();
  LatchOutcome out{};
  for (int i = 0; i < 4; ++i) {
    uint16_t value;
    if (in_one_call) {
      value = port_latch_timer_reads();
    } else {
      port_out(0x43, 0x00);
      const uint8_t first = port_in(0x40);
      value = static_cast<uint16_t>(first | (port_in(0x40) << 8));
    }
    out.reads.push_back(value);
    out.times.push_back(machine_now(*m));
  }
  out.ticks = g_ticks_at;
  out.pit = m->pit;
  return out;
}

}  // namespace

// The latch and its two reads in one call against the three accesses one by one: the same
// bytes, the same machine time after each round (the latch's wait for a new high byte
// included), the same interrupts at the same times, the timer left the same.
TEST(Timer, ALatchAndItsTwoReadsInOneCallAreTheThreeAccesses) {
  const LatchCase cases[] = {
      {"bios", TimerSetup::BIOS, 1000},
      {"mode 2", TimerSetup::MODE_2, 1000},
      {"mode 2 at the end of a period", TimerSetup::MODE_2, 65536 * 2 + 65534},
      {"low byte only", TimerSetup::LOW_BYTE_ONLY, 1000},
      {"high byte only", TimerSetup::HIGH_BYTE_ONLY, 1000},
      {"fast timer", TimerSetup::FAST_TIMER, 1000},
      {"handler latches", TimerSetup::HANDLER_LATCHES, 1001},
  };
  for (const LatchCase& c : cases) {
    const LatchOutcome one_by_one = latch_reads(c, false);
    const LatchOutcome in_one_call = latch_reads(c, true);
    EXPECT_EQ(in_one_call.reads, one_by_one.reads) << c.name;
    EXPECT_EQ(in_one_call.times, one_by_one.times) << c.name;
    EXPECT_EQ(in_one_call.ticks, one_by_one.ticks) << c.name;
    const Pit8253& a = in_one_call.pit;
    const Pit8253& b = one_by_one.pit;
    EXPECT_EQ(std::tie(a.mode, a.access, a.divisor, a.count_start, a.write_high_next,
                       a.pending_low, a.latched, a.latch_value, a.read_high_next,
                       a.last_high_read, a.next_interrupt),
              std::tie(b.mode, b.access, b.divisor, b.count_start, b.write_high_next,
                       b.pending_low, b.latched, b.latch_value, b.read_high_next,
                       b.last_high_read, b.next_interrupt))
        << c.name;
  }
}

namespace {

// The timer programmed with `command` and divisor 1000 under a handler that notes each
// interrupt, then latched now and then: what the program sees of it, and what it was told.
struct ModeRun {
  MachineTime programmed_at;
  std::vector<RecordedEvent> reports;
  std::vector<uint16_t> counts;
  std::vector<MachineTime> interrupts;
};

ModeRun run_timer_with(uint8_t command) {
  ScopedTestMachine m;
  g_ticks_at.clear();
  dos_set_vector(0x08, acknowledge);
  ModeRun run{};
  port_out(0x43, command);
  run.programmed_at = machine_now(*m);
  port_out(0x40, 0xE8);
  port_out(0x40, 0x03);
  for (int i = 0; i < 6; ++i) {
    run.counts.push_back(port_latch_timer_reads());
    machine_wait_until(*m, machine_now(*m) + 777);
  }
  run.reports = m.of_kind(MachineEventKind::PIT_MODE_NOT_MODELLED);
  run.interrupts = g_ticks_at;
  return run;
}

}  // namespace

// The rate generator and the square wave are modelled, 6 and 7 being their other numbers; a
// program that asks for another mode is told so by an event at its command, and the count runs
// on as in mode 2.
TEST(Timer, AModeNotModelledIsReportedAndRunsAsMode2) {
  struct Case {
    const char* name;
    int reported_mode;  // -1: no report
    uint8_t command;
    uint8_t played_as;  // the command whose count and interrupts it gives
  };
  const Case cases[] = {
      {"mode 0, interrupt on terminal count", 0, 0x30, 0x34},
      {"mode 1, one-shot", 1, 0x32, 0x34},
      {"mode 2, rate generator", -1, 0x34, 0x34},
      {"mode 3, square wave", -1, 0x36, 0x36},
      {"mode 4, software strobe", 4, 0x38, 0x34},
      {"mode 5, hardware strobe", 5, 0x3A, 0x34},
      {"mode 6 is mode 2", -1, 0x3C, 0x34},
      {"mode 7 is mode 3", -1, 0x3E, 0x36},
      {"mode 0 counting in BCD", 0, 0x31, 0x34},
  };
  for (const Case& c : cases) {
    const ModeRun run = run_timer_with(c.command);
    if (c.reported_mode < 0) {
      EXPECT_TRUE(run.reports.empty()) << c.name;
    } else {
      ASSERT_EQ(run.reports.size(), 1u) << c.name;
      EXPECT_EQ(run.reports[0].value, uint32_t(c.reported_mode)) << c.name;
      EXPECT_EQ(run.reports[0].time, run.programmed_at) << c.name;
    }
    const ModeRun played = run_timer_with(c.played_as);
    EXPECT_EQ(run.counts, played.counts) << c.name;
    EXPECT_EQ(run.interrupts, played.interrupts) << c.name;
    EXPECT_FALSE(run.interrupts.empty()) << c.name;
  }
}
