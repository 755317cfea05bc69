// Playing the sample: the timer at the sample rate, one byte per interrupt, and stopping again.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/sample/sample_data.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/sample_player.h"
#include "tests/sound/sound_bench.h"

namespace {

// Plays the sample on a simulated machine and checks the trace it leaves: DAC bytes, port
// accesses, the timer state and interrupt vector 08h. Inside run_on_machine, detect_then finds the
// card and then runs the test body, which calls start_sample, lets machine time pass and ends with
// stop_sample. The timer interrupt sends the bytes and sets the shared sample_player.done, which
// the foreground polls. A mark, the trace length noted beforehand, separates the accesses under
// test from those of the detection.
constexpr uint16_t CARD = 0x220;
constexpr uint16_t WRITE_PORT = CARD + 0x0C;
constexpr uint16_t PIC_COMMAND = 0x20;
// Slack for the few bus cycles between an interrupt and the handler's write to the DSP.
constexpr MachineTime JITTER = 16;

MachineTime divisor_for(uint16_t rate) {
  return PIT_INPUT_HZ / std::max<uint16_t>(rate, MIN_SAMPLE_RATE_HZ);
}

// Returns when playback is done or the limit has passed, without telling which, so callers check
// done themselves. Time moves in slices of 64 clocks, so the return can come a little after the
// event.
void wait_until_done(SoundBench& bench, MachineTime limit) {
  MachineTime deadline = machine_now(*bench.machine) + limit;
  while (sample_player.done == 0 && machine_now(*bench.machine) < deadline) {
    let_time_pass(bench, 64);
  }
}

// The BIOS gives the count in two halves, the high word in CX and the low word in DX.
uint32_t bios_ticks() {
  BiosTickReading r = bios_read_tick_count();
  return (uint32_t{r.cx} << 16) | r.dx;
}

// The playback program's usual start: find the card, then play.
void detect_then(const std::function<void()>& body) {
  // A failed assertion returns from this helper only, which means the body is skipped when no card
  // was found.
  ASSERT_EQ(detect_sound_blaster(), 1);
  body();
}

struct TimerWrite {
  uint16_t port;
  uint8_t value;
};

// Collects writes to the timer's data and command ports from index `from` on. The flag is also
// true when nothing was written, so it means something only together with a check of the number of
// writes.
std::vector<TimerWrite> timer_writes(const SoundBench& bench, size_t from, bool* all_with_if_clear) {
  std::vector<TimerWrite> out;
  *all_with_if_clear = true;
  for (size_t i = from; i < bench.ports.size(); ++i) {
    const PortAccess& a = bench.ports[i];
    if (!a.write || (a.port != 0x40 && a.port != 0x43)) continue;
    out.push_back({a.port, a.value});
    if (a.interrupts_enabled) *all_with_if_clear = false;
  }
  return out;
}

// One command byte, then the divisor with its low byte first: 149 goes out as 95h, 00h. A divisor
// of 65536 does not fit 16 bits and is written as 0, which is what callers pass for the restored
// timer.
void expect_timer_writes(const std::vector<TimerWrite>& got, uint32_t divisor) {
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].port, 0x43);
  EXPECT_EQ(got[0].value, 0x34);
  EXPECT_EQ(got[1].port, 0x40);
  EXPECT_EQ(got[1].value, divisor & 0xFF);
  EXPECT_EQ(got[2].port, 0x40);
  EXPECT_EQ(got[2].value, (divisor >> 8) & 0xFF);
}

// Both commands and sample bytes appear here, since they share the write port.
std::vector<uint8_t> dsp_writes(const SoundBench& bench, size_t from) {
  std::vector<uint8_t> out;
  for (const PortAccess& a : writes_to(bench, WRITE_PORT, from)) out.push_back(a.value);
  return out;
}

}  // namespace

TEST(Playback, LengthZeroTurnsTheSpeakerOnInstallsTheHandlerAndEndsAtTheFirstInterrupt) {
  SoundBench bench(config_with_card(CARD));
  Machine& machine = *bench.machine;
  run_on_machine(bench, [&] {
    detect_then([&] {
      size_t mark = bench.ports.size();
      // Length 0 still starts the timer and the speaker; it is the first interrupt that notices
      // there is nothing to send.
      start_sample(SAMPLE_RATE_HZ, 0);
      EXPECT_TRUE(machine.sound.speaker_on);
      EXPECT_EQ(dos_get_vector(0x08), sample_timer_handler);
      EXPECT_EQ(sample_player.done, 0);
      EXPECT_TRUE(cpu_interrupts_enabled());
      // One period plus the slack: long enough for the first interrupt, too short for a second.
      let_time_pass(bench, divisor_for(SAMPLE_RATE_HZ) + JITTER);
      EXPECT_EQ(sample_player.done, 1);
      EXPECT_TRUE(bench.samples.empty());
      // The first interrupt wrote nothing to the DSP and had `done` set before its EOI.
      auto first = std::find_if(bench.ports.begin() + long(mark), bench.ports.end(),
                                [](const PortAccess& a) { return a.handler_depth > 0; });
      ASSERT_NE(first, bench.ports.end());
      EXPECT_TRUE(first->write);
      EXPECT_EQ(first->port, PIC_COMMAND);
      EXPECT_EQ(first->value, 0x20);
      EXPECT_EQ(first->done, 1);
      // The speaker command from the start is the only byte the DSP received, so the interrupt
      // sent neither a command nor a sample.
      EXPECT_EQ(dsp_writes(bench, mark), std::vector<uint8_t>{DSP_SPEAKER_ON});
      stop_sample();
    });
  });
}

TEST(Playback, TheWholeSampleGoesOutOnceInOrderAtTheTimerRate) {
  const uint16_t rates[] = {SAMPLE_RATE_HZ, 8000, 22050};
  for (uint16_t rate : rates) {
    SCOPED_TRACE(rate);
    SoundBench bench(config_with_card(CARD));
    const MachineTime divisor = divisor_for(rate);
    run_on_machine(bench, [&] {
      detect_then([&] {
        size_t mark = bench.ports.size();
        start_sample(rate, SAMPLE_BYTES);
        // Two periods more than the sample needs, so a playback that hangs ends in the assertion
        // below and not in an endless wait.
        wait_until_done(bench, (SAMPLE_BYTES + 2) * divisor);
        ASSERT_EQ(sample_player.done, 1);
        ASSERT_EQ(bench.samples.size(), SAMPLE_BYTES);
        for (size_t i = 0; i < SAMPLE_BYTES; ++i) {
          const DacSample& s = bench.samples[i];
          ASSERT_EQ(s.value, SAMPLE_DATA[i]) << "byte " << i;
          ASSERT_TRUE(s.speaker_on);
          // The position has already moved past a byte when that byte reaches the DAC: byte 0 is
          // seen with position 1.
          ASSERT_EQ(s.position, i + 1);
          ASSERT_EQ(s.done, 0) << "done before the last byte was out, at " << i;
          if (i > 0) {
            MachineTime gap = s.time - bench.samples[i - 1].time;
            // The slack works in both directions, because either of the two bytes may have been
            // the delayed one.
            ASSERT_GE(gap + JITTER, divisor) << "byte " << i;
            ASSERT_LE(gap, divisor + JITTER) << "byte " << i;
          }
        }
        // Checks for drift: a single clock too many per byte would pass each gap check above but
        // add up far beyond the slack here. N bytes have N - 1 gaps between them.
        MachineTime span = bench.samples.back().time - bench.samples.front().time;
        EXPECT_LE(span, (SAMPLE_BYTES - 1) * divisor + JITTER);
        EXPECT_GE(span + JITTER, (SAMPLE_BYTES - 1) * divisor);

        // `done` turned 1 in the interrupt of the last byte, just before its EOI.
        auto playing = std::find_if(bench.ports.begin() + long(mark), bench.ports.end(),
                                    [](const PortAccess& a) { return a.done == 0; });
        auto first_done = std::find_if(playing, bench.ports.end(),
                                       [](const PortAccess& a) { return a.done == 1; });
        ASSERT_NE(first_done, bench.ports.end());
        EXPECT_EQ(first_done->port, PIC_COMMAND);
        EXPECT_GE(first_done->time, bench.samples.back().time);
        EXPECT_LT(first_done->time - bench.samples.back().time, JITTER);

        // Finished: the interrupts go on being acknowledged and send nothing more.
        size_t eoi_before = writes_to(bench, PIC_COMMAND).size();
        let_time_pass(bench, 10 * divisor);
        EXPECT_EQ(bench.samples.size(), SAMPLE_BYTES);
        // Ten periods contain at least nine whole ones wherever the window happens to begin.
        EXPECT_GE(writes_to(bench, PIC_COMMAND).size() - eoi_before, 9u);
        stop_sample();
      });
    });
  }
}

TEST(Playback, TheHandlerEnablesInterruptsWaitsBeforeEachDspWriteAndAcknowledgesLast) {
  SoundBench bench(config_with_card(CARD));
  run_on_machine(bench, [&] {
    detect_then([&] {
      size_t mark = bench.ports.size();
      start_sample(SAMPLE_RATE_HZ, 200);
      wait_until_done(bench, 202 * divisor_for(SAMPLE_RATE_HZ));
      stop_sample();
      // Walk the handler's accesses: ready wait, 10h, ready wait, the byte, then the EOI.
      enum Phase { WAIT_COMMAND, WAIT_DATA, EOI } phase = WAIT_COMMAND;
      bool ready_seen = false;
      int handled = 0;
      for (size_t i = mark; i < bench.ports.size(); ++i) {
        const PortAccess& a = bench.ports[i];
        // Depth 0 is foreground code, such as the speaker commands, which follows other rules.
        if (a.handler_depth == 0) continue;
        ASSERT_TRUE(a.interrupts_enabled) << "access " << i;
        if (!a.write && a.port == WRITE_PORT) {
          // Only the latest read counts: a busy answer after a ready one withdraws the permission
          // to write.
          ready_seen = (a.value & 0x80) == 0;
        } else if (a.write && a.port == WRITE_PORT) {
          ASSERT_TRUE(ready_seen) << "a DSP write without a ready read before it, access " << i;
          // Used up by the write, so the data byte needs a ready read of its own after the
          // command.
          ready_seen = false;
          if (phase == WAIT_COMMAND) {
            ASSERT_EQ(a.value, DSP_DIRECT_DAC);
            phase = WAIT_DATA;
          } else {
            ASSERT_EQ(phase, WAIT_DATA);
            phase = EOI;
          }
        } else {
          ASSERT_TRUE(a.write && a.port == PIC_COMMAND && a.value == 0x20) << "access " << i;
          // An interrupt that comes after the last byte has nothing to send and goes straight to
          // the EOI; done being 1 is what allows that.
          ASSERT_TRUE(phase == EOI || a.done == 1);
          // The next access must be in the foreground or belong to a later interrupt, which is
          // recognised by its later time.
          ASSERT_TRUE(i + 1 == bench.ports.size() || bench.ports[i + 1].handler_depth == 0 ||
                      bench.ports[i + 1].time > a.time)
              << "the EOI is the handler's last access";
          phase = WAIT_COMMAND;
          handled++;
        }
      }
      // One interrupt per byte gives 200; further ones may arrive before the stop takes effect.
      EXPECT_GE(handled, 200);
    });
  });
}

TEST(Playback, StopInTheMiddleEndsOutputAndRestoresVectorSpeakerAndTimer) {
  SoundBench bench(config_with_card(CARD));
  Machine& machine = *bench.machine;
  run_on_machine(bench, [&] {
    detect_then([&] {
      // Read before the start, because start_sample replaces this vector and the stop has to bring
      // back exactly this handler.
      InterruptHandler system_handler = dos_get_vector(0x08);
      start_sample(SAMPLE_RATE_HZ, SAMPLE_BYTES);
      let_time_pass(bench, 1000 * divisor_for(SAMPLE_RATE_HZ));
      size_t before_stop = bench.samples.size();
      // Shows that playback was really under way; without it, a start that sent almost nothing
      // would pass the checks after the stop.
      ASSERT_GT(before_stop, 900u);
      stop_sample();
      size_t at_stop = bench.samples.size();
      // Interrupts can still arrive while the stop is at work, so up to two more bytes may go out.
      EXPECT_LE(at_stop - before_stop, 2u);
      EXPECT_EQ(sample_player.done, 1);
      EXPECT_EQ(dos_get_vector(0x08), system_handler);
      EXPECT_FALSE(machine.sound.speaker_on);
      EXPECT_EQ(machine.pit.mode, 2);
      // The full 16-bit count, the BIOS rate of about 18.2 interrupts a second.
      EXPECT_EQ(machine.pit.divisor, 65536u);
      EXPECT_TRUE(cpu_interrupts_enabled());
      // A tenth of a second is many sample periods, so a handler that was still sending would add
      // to the count.
      let_time_pass(bench, PIT_INPUT_HZ / 10);
      EXPECT_EQ(bench.samples.size(), at_stop);
      // What went out before the stop must be an unbroken beginning of the sample.
      for (size_t i = 0; i < at_stop; ++i) ASSERT_EQ(bench.samples[i].value, SAMPLE_DATA[i]);
    });
  });
}

TEST(Playback, TheTimerIsProgrammedWithInterruptsOffAtStartAndBackTo65536AtStop) {
  // Rates under 19 a second would overflow the 16-bit divisor: they play at 19.
  const uint16_t rates[] = {SAMPLE_RATE_HZ, 8000, 65535, 19, 18, 1, 0};
  for (uint16_t rate : rates) {
    SCOPED_TRACE(rate);
    SoundBench bench(config_with_card(CARD));
    Machine& machine = *bench.machine;
    run_on_machine(bench, [&] {
      detect_then([&] {
        bool if_clear = false;
        size_t mark = bench.ports.size();
        // With length 0 no sample bytes are involved, and the programming of the timer is tested
        // by itself.
        start_sample(rate, 0);
        expect_timer_writes(timer_writes(bench, mark, &if_clear), uint32_t(divisor_for(rate)));
        EXPECT_TRUE(if_clear);
        EXPECT_EQ(machine.pit.mode, 2);
        // Rates 18, 1 and 0 must all give the divisor of 19, about 62,800, whereas 18 itself would
        // need about 66,300 and exceed 65,535.
        EXPECT_EQ(machine.pit.divisor, divisor_for(rate));
        EXPECT_TRUE(cpu_interrupts_enabled());

        // Moved forward so that the three writes of the start are not counted again for the stop.
        mark = bench.ports.size();
        stop_sample();
        expect_timer_writes(timer_writes(bench, mark, &if_clear), 0);
        EXPECT_TRUE(if_clear);
        EXPECT_EQ(machine.pit.mode, 2);
        EXPECT_EQ(machine.pit.divisor, 65536u);
        EXPECT_TRUE(cpu_interrupts_enabled());
      });
    });
  }
}

TEST(Playback, BothOperationsReturnWithInterruptsEnabledEvenWhenCalledWithThemOff) {
  SoundBench bench(config_with_card(CARD));
  run_on_machine(bench, [&] {
    detect_then([&] {
      // Neither call keeps the caller's interrupt flag. Code that needs interrupts off across a
      // start or stop has to disable them again afterwards.
      cpu_disable_interrupts();
      start_sample(SAMPLE_RATE_HZ, 10);
      EXPECT_TRUE(cpu_interrupts_enabled());
      cpu_disable_interrupts();
      stop_sample();
      EXPECT_TRUE(cpu_interrupts_enabled());
    });
  });
}

TEST(Playback, TheBiosTickCountStandsStillWhilePlayingAndMovesAt18Point2AfterTheStop) {
  SoundBench bench(config_with_card(CARD));
  run_on_machine(bench, [&] {
    detect_then([&] {
      uint32_t at_start = bios_ticks();
      start_sample(SAMPLE_RATE_HZ, SAMPLE_BYTES);
      // One second. The player owns vector 08h during this time, so the system's tick counting
      // does not run.
      let_time_pass(bench, PIT_INPUT_HZ);
      EXPECT_EQ(bios_ticks(), at_start);
      // Confirms that the count was read while the sample was still playing, not after its end.
      EXPECT_EQ(sample_player.done, 0);
      stop_sample();
      let_time_pass(bench, 10 * MachineTime{PIT_INPUT_HZ});
      // Ten seconds at about 18.2 ticks a second make 182 whole ticks. The seconds spent playing
      // are not made up, because the difference is taken from the start.
      EXPECT_EQ(bios_ticks() - at_start, 10u * PIT_INPUT_HZ / 65536u);
    });
  });
}

TEST(Playback, ALengthBeyondTheSamplePlaysTheWholeSampleOnce) {
  // One byte too many, a value whose low 16 bits are zero, and the largest possible one: a length
  // cut to 16 bits would turn 65536 into nothing to play.
  const uint32_t lengths[] = {SAMPLE_BYTES + 1, 65536, 0xFFFFFFFFu};
  for (uint32_t length : lengths) {
    SCOPED_TRACE(length);
    SoundBench bench(config_with_card(CARD));
    run_on_machine(bench, [&] {
      detect_then([&] {
        start_sample(22050, length);
        // The limit is applied at the start, so the handler can simply compare its position with
        // the end.
        EXPECT_EQ(sample_player.end, SAMPLE_BYTES);
        wait_until_done(bench, (SAMPLE_BYTES + 2) * divisor_for(22050));
        // Ten more periods, to catch bytes sent after the end of the sample.
        let_time_pass(bench, 10 * divisor_for(22050));
        stop_sample();
        ASSERT_EQ(bench.samples.size(), SAMPLE_BYTES);
        EXPECT_EQ(bench.samples.back().value, SAMPLE_DATA[SAMPLE_BYTES - 1]);
      });
    });
  }
}

TEST(Playback, StartingAgainWhileInstalledRestartsAndKeepsTheSystemVector) {
  struct Case {
    const char* state;
    uint32_t first_length;
    MachineTime play_for;  // sample periods before the second start
  };
  // In the first case 100 of 1000 bytes are out at the second start; in the second all 10 are out,
  // but the handler is still installed because nothing has called stop_sample.
  const Case cases[] = {{"playing", 1000, 100}, {"finished", 10, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SoundBench bench(config_with_card(CARD));
    Machine& machine = *bench.machine;
    run_on_machine(bench, [&] {
      detect_then([&] {
        InterruptHandler system_handler = dos_get_vector(0x08);
        start_sample(SAMPLE_RATE_HZ, c.first_length);
        let_time_pass(bench, c.play_for * divisor_for(SAMPLE_RATE_HZ));
        size_t first_run = bench.samples.size();
        size_t mark = bench.ports.size();
        start_sample(8000, 300);
        // Saving the vector while the player's own handler is installed would make the later stop
        // restore that handler and lose the system's.
        EXPECT_EQ(sample_player.saved_timer_vector, system_handler);
        EXPECT_EQ(sample_player.position, 0u);
        EXPECT_EQ(machine.pit.divisor, divisor_for(8000));
        // The first playback was stopped (speaker off) before the second began (speaker on).
        std::vector<uint8_t> commands = dsp_writes(bench, mark);
        // Interrupts of the first playback may still add commands and samples after the mark, so
        // only the last two writes have a fixed meaning.
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands[commands.size() - 2], DSP_SPEAKER_OFF);
        EXPECT_EQ(commands.back(), DSP_SPEAKER_ON);
        wait_until_done(bench, 302 * divisor_for(8000));
        EXPECT_EQ(sample_player.done, 1);
        stop_sample();
        EXPECT_EQ(dos_get_vector(0x08), system_handler);
        // The 300 bytes of the second run come on top of whatever the first had sent by the time
        // it was restarted.
        ASSERT_GE(bench.samples.size(), first_run + 300);
        // The second playback starts from the sample's first byte again.
        size_t second = bench.samples.size() - 300;
        for (size_t i = 0; i < 300; ++i) ASSERT_EQ(bench.samples[second + i].value, SAMPLE_DATA[i]);
      });
    });
  }
}

TEST(Playback, StopWithoutStartTouchesNothing) {
  SoundBench bench(config_with_card(CARD));
  run_on_machine(bench, [&] {
    detect_then([&] {
      InterruptHandler system_handler = dos_get_vector(0x08);
      // A copy, because sample_player is the live object that stop_sample works on.
      const SamplePlayer before = sample_player;
      size_t mark = bench.ports.size();
      stop_sample();
      EXPECT_EQ(bench.ports.size(), mark) << "no port was accessed";
      EXPECT_EQ(dos_get_vector(0x08), system_handler);
      EXPECT_EQ(sample_player.done, before.done);
      // A second stop after a real one is just as harmless.
      start_sample(SAMPLE_RATE_HZ, 5);
      stop_sample();
      mark = bench.ports.size();
      // The first stop has already given the vector back, so this one must find nothing installed
      // and leave the ports alone.
      stop_sample();
      EXPECT_EQ(bench.ports.size(), mark);
      EXPECT_EQ(dos_get_vector(0x08), system_handler);
    });
  });
}

TEST(Playback, ADeadCardCostsBoundedWaitsAndPlaybackStillEnds) {
  SoundBench bench(config_with_card(0));  // every DSP port reads FFh: forever busy
  run_on_machine(bench, [&] {
    // detect_then is not used here: detection finds no card on this machine, and its assertion
    // would skip the body.
    InterruptHandler system_handler = dos_get_vector(0x08);
    // The ports are filled in by hand so that the player polls an address where nothing answers.
    sample_player.base_port = CARD;
    sample_player.reset_port = CARD + 0x06;
    sample_player.write_port = WRITE_PORT;
    sample_player.read_port = CARD + 0x0A;
    sample_player.status_port = CARD + 0x0E;
    start_sample(SAMPLE_RATE_HZ, 100);
    wait_until_done(bench, PIT_INPUT_HZ);
    EXPECT_EQ(sample_player.done, 1);
    // The position moves on even though no byte could be sent, and that is what lets playback
    // reach its end.
    EXPECT_EQ(sample_player.position, 100u);
    stop_sample();
    EXPECT_EQ(dos_get_vector(0x08), system_handler);
    EXPECT_TRUE(writes_to(bench, WRITE_PORT).empty()) << "a write after a wait that gave up";
    // Every wait gave up after its bound, and a byte whose first wait gave up skips the second:
    // the reads of the write port come in runs of exactly the bound.
    size_t run = 0;
    size_t longest = 0;
    for (const PortAccess& a : bench.ports) {
      // Any other access ends a run, such as the EOI between two interrupts, so two separate waits
      // are not counted as one.
      run = (!a.write && a.port == WRITE_PORT) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, size_t(DSP_WAIT_POLLS));
    // One wait per interrupt, and one for each of the two speaker commands.
    EXPECT_EQ(count_reads(bench, WRITE_PORT), size_t(DSP_WAIT_POLLS) * (100 + 2));
  });
}
