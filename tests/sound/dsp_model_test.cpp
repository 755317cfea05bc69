// The virtual PC's Sound Blaster DSP, as a program sees it through the ports.
#include <gtest/gtest.h>

#include "platform/ports.h"
#include "platform/sound_blaster.h"
#include "tests/sound/sound_bench.h"

namespace {

// Drives the simulated DSP through port_in and port_out alone and checks its answers, its timing
// and the samples it passes on. The usual path is a timed reset pulse, the AAh answer read back,
// then command and data bytes, each sent after the busy bit has cleared. Time is the machine's own
// clock, which port accesses and explicit waits move forward. Tests that look at output samples
// use a SoundBench, which records them; the rest need only a machine.
constexpr uint16_t BASE = 0x220;
constexpr uint16_t RESET = BASE + 0x06;
constexpr uint16_t READ_DATA = BASE + 0x0A;
// One address with two uses: writing sends a command or data byte, reading gives the busy flag in
// bit 7.
constexpr uint16_t WRITE = BASE + 0x0C;
// Bit 7 is set while an answer byte waits in the read-data port.
constexpr uint16_t READ_STATUS = BASE + 0x0E;

// The pulse length is counted in machine clocks, so the result does not depend on the speed of the
// host.
void hold_reset_for(Machine& machine, MachineTime clocks) {
  port_out(RESET, 1);
  machine_wait_until(machine, machine_now(machine) + clocks);
  port_out(RESET, 0);
}

// Has no limit of its own. Each read takes machine time, so a card's busy period runs out; with no
// card the port reads FFh and the loop would not end, so a card must answer at BASE.
void wait_until_ready() {
  while ((port_in(WRITE) & 0x80) != 0) {
  }
}

void dsp_send(uint8_t value) {
  wait_until_ready();
  port_out(WRITE, value);
}

// Also takes the ready byte out, so the next read sees only answers to later commands. A failed
// assertion leaves this helper, not the test that called it.
void reset_dsp(Machine& machine) {
  hold_reset_for(machine, DSP_RESET_PULSE_CLOCKS);
  ASSERT_EQ(port_in(READ_DATA), 0xAA);
}

}  // namespace

TEST(DspModel, AResetPulseOfThreeMicrosecondsGivesOneReadyByte) {
  ScopedTestMachine m;
  // Taken as the starting point, so that the bit set after the pulse must come from the reset.
  EXPECT_EQ(port_in(READ_STATUS) & 0x80, 0) << "nothing waits before a reset";
  hold_reset_for(*m, DSP_RESET_PULSE_CLOCKS);
  EXPECT_NE(port_in(READ_STATUS) & 0x80, 0);
  EXPECT_EQ(port_in(READ_DATA), 0xAA);
  EXPECT_EQ(port_in(READ_STATUS) & 0x80, 0);
  EXPECT_NE(port_in(READ_DATA), 0xAA) << "the answer comes once";
}

TEST(DspModel, ATooShortResetPulseGivesNoAnswer) {
  ScopedTestMachine m;
  port_out(RESET, 1);
  port_out(RESET, 0);  // one bus cycle later: under 3 us
  EXPECT_EQ(port_in(READ_STATUS) & 0x80, 0);
  EXPECT_NE(port_in(READ_DATA), 0xAA);
}

TEST(DspModel, TheWritePortReadsBusyForAShortTimeAfterEachWrite) {
  ScopedTestMachine m;
  reset_dsp(*m);
  EXPECT_EQ(port_in(WRITE) & 0x80, 0);
  // Written directly, with the time taken at once, so that the busy period is measured from the
  // end of this access.
  port_out(WRITE, 0xD1);
  MachineTime written = machine_now(*m);
  EXPECT_NE(port_in(WRITE) & 0x80, 0) << "busy straight after the write";
  wait_until_ready();
  MachineTime busy_for = machine_now(*m) - written;
  EXPECT_GE(busy_for, DSP_BUSY_CLOCKS);
  // Polling notices the end only when a read completes, so the measured time may exceed the busy
  // period by up to two accesses.
  EXPECT_LE(busy_for, DSP_BUSY_CLOCKS + 2 * PORT_ACCESS_CLOCKS);
}

TEST(DspModel, AByteWrittenWhileBusyIsLost) {
  SoundBench bench;
  reset_dsp(*bench.machine);
  // This command takes one data byte and stays open until that byte is accepted.
  dsp_send(0x10);
  port_out(WRITE, 0x42);  // no wait: the DSP is still taking the command
  EXPECT_TRUE(bench.samples.empty());
  dsp_send(0x43);  // the byte the command still waits for
  ASSERT_EQ(bench.samples.size(), 1u);
  // Had the 42h been taken, it would be the sample here, and 43h would have been read as a
  // command.
  EXPECT_EQ(bench.samples[0].value, 0x43);
}

TEST(DspModel, DirectOutputHandsEachByteToTheFrontEndWithTimeAndSpeaker) {
  SoundBench bench;
  Machine& machine = *bench.machine;
  reset_dsp(machine);
  struct Step {
    uint8_t speaker_command;  // 0: leave the speaker as it is
    uint8_t sample;
    bool speaker_on;
  };
  // Speaker state carries over between steps: the third sends no speaker command and is still on
  // from the second. The first and last show that samples are delivered with the speaker off as
  // well.
  const Step steps[] = {{0, 0x80, false}, {0xD1, 0x00, true}, {0, 0xFF, true}, {0xD3, 0x7F, false}};
  for (const Step& step : steps) {
    if (step.speaker_command != 0) dsp_send(step.speaker_command);
    dsp_send(0x10);
    dsp_send(step.sample);
    MachineTime written = machine_now(machine);
    ASSERT_FALSE(bench.samples.empty());
    const DacSample& got = bench.samples.back();
    EXPECT_EQ(got.value, step.sample);
    EXPECT_EQ(got.speaker_on, step.speaker_on);
    // The sample carries the time at which its data write completed, not that of the 10h command
    // before it.
    EXPECT_EQ(got.time, written);
    EXPECT_EQ(machine.sound.dac_level, step.sample);
  }
  EXPECT_EQ(bench.samples.size(), std::size(steps));
  EXPECT_EQ(machine.sound.samples_sent, std::size(steps));
}

TEST(DspModel, AnswersSpeakerStatusAndVersion) {
  ScopedTestMachine m;
  reset_dsp(*m);
  struct Query {
    uint8_t before;  // 0: nothing
    uint8_t command;
    std::vector<uint8_t> answer;
  };
  // The order matters: the first query relies on the speaker being off after the reset. The
  // version answer has two bytes, 2 and then 1.
  const Query queries[] = {{0, 0xD8, {0x00}},
                           {0xD1, 0xD8, {0xFF}},
                           {0xD3, 0xD8, {0x00}},
                           {0, 0xE1, {0x02, 0x01}}};
  for (const Query& q : queries) {
    if (q.before != 0) dsp_send(q.before);
    dsp_send(q.command);
    for (uint8_t expected : q.answer) {
      EXPECT_NE(port_in(READ_STATUS) & 0x80, 0);
      EXPECT_EQ(port_in(READ_DATA), expected) << "command " << int(q.command);
    }
    // The status bit clears after the last expected byte, so a surplus answer byte would be
    // noticed.
    EXPECT_EQ(port_in(READ_STATUS) & 0x80, 0);
  }
}

TEST(DspModel, AResetTurnsTheSpeakerOffAndForgetsAHalfTakenCommand) {
  SoundBench bench;
  Machine& machine = *bench.machine;
  reset_dsp(machine);
  dsp_send(0xD1);
  // Leaves the DSP waiting for a sample byte when the reset comes.
  dsp_send(0x10);
  reset_dsp(machine);
  EXPECT_FALSE(machine.sound.speaker_on);
  // If the wait had survived the reset, this D1h would come out as a sample and the speaker would
  // stay off.
  dsp_send(0xD1);  // a command again, not the awaited sample byte
  EXPECT_TRUE(bench.samples.empty());
  EXPECT_TRUE(machine.sound.speaker_on);
}

TEST(DspModel, WhileTheResetIsHeldTheDspIsBusyAndTakesNothing) {
  ScopedTestMachine m;
  reset_dsp(*m);
  port_out(RESET, 1);
  EXPECT_NE(port_in(WRITE) & 0x80, 0);
  // Sent while the port reports busy; the speaker check at the end shows that the command was
  // dropped and not kept for later.
  port_out(WRITE, 0xD1);
  machine_wait_until(*m, machine_now(*m) + DSP_RESET_PULSE_CLOCKS);
  port_out(RESET, 0);
  EXPECT_EQ(port_in(READ_DATA), 0xAA);
  EXPECT_FALSE(m->sound.speaker_on);
}

TEST(DspModel, TheCardAnswersOnlyAtItsConfiguredBase) {
  // 0 configures a machine without a card, so there all six probes must fail.
  const uint16_t configured[] = {0, 0x210, 0x220, 0x240, 0x260};
  const uint16_t probed[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260};
  for (uint16_t base : configured) {
    // One machine serves all six probes, so probing an empty base must not stop the card from
    // answering at its own.
    ScopedTestMachine m(config_with_card(base));
    for (uint16_t probe : probed) {
      port_out(static_cast<uint16_t>(probe + 6), 1);
      machine_wait_until(*m, machine_now(*m) + DSP_RESET_PULSE_CLOCKS);
      port_out(static_cast<uint16_t>(probe + 6), 0);
      uint8_t answer = port_in(static_cast<uint16_t>(probe + 0x0A));
      // Compares two truths: AAh has to appear at the card's base and must not appear at any
      // other.
      EXPECT_EQ(answer == 0xAA, probe == base) << "card at " << base << ", probe " << probe;
      if (probe != base) {
        // Nothing drives these lines: every port of the block reads FFh.
        for (uint16_t offset = 0; offset < 0x10; ++offset) {
          EXPECT_EQ(port_in(static_cast<uint16_t>(probe + offset)), 0xFF);
        }
      }
    }
  }
}
