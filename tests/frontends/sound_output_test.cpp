// The DAC's held values as a 48 kHz stream, and the ring that carries it to the sound device.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/sample_ring.h"
#include "frontends/sound_resampler.h"

namespace {

constexpr MachineTime SECOND = PIT_INPUT_HZ;

// Feeds `level` every `period` clocks from `start` for `count` values; gives all output.
std::vector<int16_t> feed(SoundResampler& r, MachineTime start, MachineTime period, int count,
                          uint8_t (*level)(int)) {
  std::vector<int16_t> all;
  int16_t out[SOUND_MAX_BATCH];
  for (int i = 0; i < count; ++i) {
    size_t n = resample_sound(r, start + MachineTime(i) * period, level(i), out);
    all.insert(all.end(), out, out + n);
  }
  return all;
}

TEST(SoundResampler, OneSecondAtAnyInputRateIsOneSecondOfOutput) {
  for (MachineTime period : {MachineTime{149}, MachineTime{54}, MachineTime{1193}}) {
    SoundResampler r{};
    int count = int(SECOND / period) + 1;
    std::vector<int16_t> out = feed(r, 5000, period, count, [](int) { return uint8_t{200}; });
    double seconds = double((count - 1) * period) / SECOND;
    EXPECT_NEAR(double(out.size()), seconds * SOUND_OUTPUT_RATE, 2.0) << period;
    // A steady level comes out steady, once past the first sample (which starts from silence).
    for (size_t i = 1; i < out.size(); ++i) ASSERT_EQ(out[i], (200 - 128) * 256) << period;
  }
}

TEST(SoundResampler, SilenceIsZeroAndTheExtremesReachFullScale) {
  SoundResampler r{};
  std::vector<int16_t> low = feed(r, 0, 100, 2000, [](int) { return uint8_t{0}; });
  EXPECT_EQ(low.back(), -32768);
  SoundResampler s{};
  std::vector<int16_t> quiet = feed(s, 0, 100, 2000, [](int) { return uint8_t{128}; });
  for (int16_t v : quiet) ASSERT_EQ(v, 0);
  SoundResampler t{};
  std::vector<int16_t> high = feed(t, 0, 100, 2000, [](int) { return uint8_t{255}; });
  EXPECT_EQ(high.back(), 127 * 256);
}

TEST(SoundResampler, AnOutputSampleAveragesTheLevelsHeldDuringIt) {
  // Input alternating 0 and 255 about four times per output sample: each output lies near the
  // mean, off by at most the share of one input period (6 of 24.86 clocks) of the swing.
  SoundResampler r{};
  MachineTime period = 6;
  std::vector<int16_t> out = feed(r, 0, period, 40000, [](int i) { return uint8_t(i % 2 ? 255 : 0); });
  ASSERT_GT(out.size(), 1000u);
  double sum = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_NEAR(out[i], -64, 6.0 / 24.86 * 255 * 256 / 2 + 1) << i;
    sum += out[i];
  }
  EXPECT_NEAR(sum / double(out.size() - 1), -64, 200);
}

TEST(SoundResampler, AStopLongerThanTheGapEndsTheHeldLevel) {
  SoundResampler r{};
  int16_t out[SOUND_MAX_BATCH];
  resample_sound(r, 0, 255, out);
  size_t held = resample_sound(r, SOUND_GAP_CLOCKS, 255, out);  // just within: played on
  EXPECT_NEAR(double(held), double(SOUND_GAP_CLOCKS) * SOUND_OUTPUT_RATE / PIT_INPUT_HZ, 1.0);
  size_t after_gap = resample_sound(r, SOUND_GAP_CLOCKS * 3, 200, out);
  EXPECT_EQ(after_gap, 0u);  // the card stopped: no held level for the pause
  size_t next = resample_sound(r, SOUND_GAP_CLOCKS * 3 + SECOND / 100, 200, out);
  EXPECT_NEAR(double(next), SOUND_OUTPUT_RATE / 100.0, 1.0);
  EXPECT_EQ(out[next - 1], (200 - 128) * 256);
}

TEST(SampleRing, CarriesSamplesInOrderAcrossTheWrap) {
  static SampleRing ring;  // large: not on the stack
  std::vector<int16_t> in(1000), out(1000);
  // The samples count up and wrap round from 32767 to -32768.
  uint32_t next = 0;
  uint32_t expect = 0;
  for (int round = 0; round < 100; ++round) {  // 100,000 samples through 32,768 slots
    for (int16_t& v : in) v = static_cast<int16_t>(static_cast<uint16_t>(next++));
    ASSERT_EQ(ring_write(ring, in.data(), in.size()), in.size());
    ASSERT_EQ(ring_available(ring), in.size());
    ASSERT_EQ(ring_read(ring, out.data(), out.size()), out.size());
    for (int16_t v : out) ASSERT_EQ(v, static_cast<int16_t>(static_cast<uint16_t>(expect++)));
  }
}

TEST(SampleRing, AFullRingDropsWhatDoesNotFitAndSkipIsBounded) {
  static SampleRing ring;
  std::vector<int16_t> many(SAMPLE_RING_SIZE + 100, 7);
  EXPECT_EQ(ring_write(ring, many.data(), many.size()), SAMPLE_RING_SIZE);
  EXPECT_EQ(ring_write(ring, many.data(), 1), 0u);
  ring_skip(ring, SAMPLE_RING_SIZE - 10);
  EXPECT_EQ(ring_available(ring), 10u);
  ring_skip(ring, 1000);
  EXPECT_EQ(ring_available(ring), 0u);
  int16_t out[4];
  EXPECT_EQ(ring_read(ring, out, 4), 0u);
}

}  // namespace
