// Encoded sequences played back by the strict model: every frame must come back exactly, and the
// ring frame must bring back the first.
#include <gtest/gtest.h>

#include "tests/encoder/model_player.h"
#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"

namespace {

// Generated animations of many sizes are encoded in both kinds and decoded again, and every screen
// is compared with its source frame in pixels and palette. Each frame is made by altering the one
// before, so the encoder meets small, large and empty changes in turn. One more screen is expected
// after the last frame, equal to the first. A separate test decodes an opening record over a
// screen that is already full.
struct Sequence {
  const char* name;
  int width;
  int height;
  int frames;
};

// A mixture of what animations do: scattered dots, bars, noise, black, palette steps, holds.
std::vector<FlicFrame> mixed_frames(const Sequence& s, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<FlicFrame> frames;
  FlicFrame f = solid_frame(s.width, s.height, 0);
  // The extra one gives even a 1 by 1 picture a non-zero count.
  scatter(f, rng, s.width * s.height / 4 + 1, 256);
  for (int i = 0; i < s.frames; ++i) {
    // Seven kinds of step repeat in order. The shortest sequence has 8 frames, so each kind occurs
    // at least once in every sequence.
    switch (i % 7) {
      case 0: scatter(f, rng, 1 + static_cast<int>(rng() % 50), 256); break;
      // The start lies inside the picture, but the length can be up to 300 and the height up to 5,
      // so the bar may reach past the edges.
      case 1: bar(f, static_cast<int>(rng() % static_cast<unsigned>(s.width)),
                  static_cast<int>(rng() % static_cast<unsigned>(s.height)),
                  1 + static_cast<int>(rng() % 300), 1 + static_cast<int>(rng() % 5),
                  static_cast<uint8_t>(rng()));
        break;
      case 2: set_entry(f, static_cast<int>(rng() % 256), 1, 2, 3); break;
      case 3: break;  // held
      case 4: noise(f, rng); break;
      case 5: std::fill(f.pixels.begin(), f.pixels.end(), 0); break;
      case 6:
        // Components stay within 0..63, the range the encoder accepts.
        for (int e = 0; e < 256; ++e) set_entry(f, e, static_cast<uint8_t>(rng() % 64), 0, 63);
        scatter(f, rng, 3, 2);
        break;
    }
    frames.push_back(f);
  }
  return frames;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<Sequence, FlicKind>> {};

TEST_P(RoundTrip, EveryFrameComesBack) {
  const auto& [seq, kind] = GetParam();
  // The seed comes from the size alone, so both kinds get the same frames: 320 by 200 gives 10120.
  std::vector<FlicFrame> frames = mixed_frames(seq, static_cast<uint32_t>(seq.width * 31 + seq.height));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(encode_flic(frames, kind, 3, bytes), 0);
  std::vector<ModelScreen> screens;
  std::string why;
  ASSERT_TRUE(play_all(bytes, screens, why)) << why;
  ASSERT_EQ(screens.size(), frames.size() + 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Stops at the first wrong frame, because later records build on it and would fail as well.
    ASSERT_EQ(screens[i].pixels, frames[i].pixels) << "frame " << i + 1;
    ASSERT_EQ(screens[i].palette, frames[i].palette) << "frame " << i + 1;
  }
  EXPECT_EQ(screens.back().pixels, frames.front().pixels) << "ring frame";
  EXPECT_EQ(screens.back().palette, frames.front().palette) << "ring frame";
}

// Width 1 has no pixel pair at all, odd widths leave a last pixel outside the pairs, and width 700
// allows gaps beyond a one-byte skip.
const Sequence SEQUENCES[] = {
    {"one_pixel", 1, 1, 15},   {"one_column", 1, 9, 15}, {"two_wide", 2, 3, 15},
    {"odd_small", 5, 4, 22},   {"even_small", 8, 8, 22}, {"screen", 320, 200, 15},
    {"odd_screen", 321, 203, 15}, {"wide", 700, 3, 22},  {"vga_hi", 640, 480, 8},
};

// Nine sizes times two kinds give 18 tests, with names such as odd_small_FLC.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RoundTrip,
    ::testing::Combine(::testing::ValuesIn(SEQUENCES),
                       ::testing::Values(FlicKind::FLI, FlicKind::FLC)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == FlicKind::FLI ? "_FLI" : "_FLC");
    });

// The first frame must not lean on what was on the screen or in the DAC before.
TEST(FirstFrame, DecodesTheSameOverAnyEarlierPicture) {
  for (FlicKind kind : {FlicKind::FLI, FlicKind::FLC}) {
    FlicFrame f = solid_frame(9, 5, 0);
    pixel(f, 3, 2) = 8;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(encode_flic({f}, kind, 1, bytes), 0);
    ParsedFlic flic;
    std::string why;
    ASSERT_TRUE(parse_flic(bytes, flic, why)) << why;
    ModelScreen screen = blank_screen(9, 5);
    // The frame uses only the values 0 and 8, so any pixel the record failed to write would still
    // show 0xEE.
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0xEE);
    std::fill(screen.palette.begin(), screen.palette.end(), 0x2A);
    // The record is applied directly, since the test needs its own starting screen.
    ASSERT_TRUE(apply_record(bytes, flic.records[0], screen, why)) << why;
    EXPECT_EQ(screen.pixels, f.pixels);
    EXPECT_EQ(screen.palette, f.palette);
  }
}

}  // namespace
