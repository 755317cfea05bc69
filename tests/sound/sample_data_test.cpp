// The built-in sample and the synthesiser it is made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/sample/chime_synth.h"
#include "assets/sample/sample_data.h"

namespace {

struct Levels {
  uint8_t min;
  uint8_t max;
  double mean;
  double rms;  // around the zero level 128
};

// The minimum starts at 255 and the maximum at 0, so the first byte replaces both. `count` must
// not be zero, because the mean and the RMS divide by it. The RMS is taken around 128: bytes 118
// and 138 give a mean of 128 and an RMS of 10.
Levels levels_of(const uint8_t* data, size_t count) {
  Levels l{255, 0, 0.0, 0.0};
  double sum = 0.0;
  double squares = 0.0;
  for (size_t i = 0; i < count; ++i) {
    l.min = std::min(l.min, data[i]);
    l.max = std::max(l.max, data[i]);
    sum += data[i];
    squares += (data[i] - 128.0) * (data[i] - 128.0);
  }
  l.mean = sum / double(count);
  l.rms = std::sqrt(squares / double(count));
  return l;
}

}  // namespace

TEST(SampleData, IsTheSynthesisersChimeAtTheNamedRate) {
  EXPECT_EQ(sizeof SAMPLE_DATA, SAMPLE_BYTES);
  std::vector<uint8_t> again(SAMPLE_BYTES);
  synthesise_chime(again.data(), again.size(), SAMPLE_RATE_HZ);
  // The length compared is that of `again`, so the array must hold at least SAMPLE_BYTES bytes.
  EXPECT_TRUE(std::equal(again.begin(), again.end(), SAMPLE_DATA));
}

TEST(SampleData, UsesTheFullRangeAroundTheZeroLevelAndStartsAndEndsInSilence) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"built in", std::vector<uint8_t>(SAMPLE_DATA, SAMPLE_DATA + SAMPLE_BYTES)});
  const uint32_t rates[] = {8000, 22050};
  for (uint32_t rate : rates) {
    // One byte a sample for three seconds: 24000 bytes at 8000 Hz.
    std::vector<uint8_t> data(rate * 3);
    synthesise_chime(data.data(), data.size(), rate);
    cases.push_back({rate == 8000 ? "3 s at 8000 Hz" : "3 s at 22050 Hz", std::move(data)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Levels l = levels_of(c.data.data(), c.data.size());
    EXPECT_EQ(l.min, 0);
    EXPECT_EQ(l.max, 255);
    EXPECT_NEAR(l.mean, 128.0, 1.0) << "no offset from the zero level";
    EXPECT_GT(l.rms, 8.0) << "more than a click in silence";
    EXPECT_EQ(c.data.front(), 128);
    EXPECT_EQ(c.data.back(), 128);
  }
}

TEST(SampleData, FadesOutToSilenceOverItsLastPart) {
  // The last tenth of a second is much quieter than the chime's loudest tenth.
  const size_t tenth = SAMPLE_RATE_HZ / 10;
  double loudest = 0.0;
  // Only whole windows count here, so a shorter remainder is passed over. The window measured
  // below is counted back from the end instead and may overlap the last one of this loop.
  for (size_t at = 0; at + tenth <= SAMPLE_BYTES; at += tenth) {
    loudest = std::max(loudest, levels_of(SAMPLE_DATA + at, tenth).rms);
  }
  double last = levels_of(SAMPLE_DATA + SAMPLE_BYTES - tenth, tenth).rms;
  // With a loudest RMS of 40, the last tenth would have to stay below 2.
  EXPECT_LT(last, loudest / 20.0);
}
