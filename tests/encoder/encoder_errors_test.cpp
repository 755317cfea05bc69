// What the encoder refuses, and that the streaming form gives the same file as the one-call form.
#include <gtest/gtest.h>

#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"

namespace {

// Each refusal row spoils a good pair of 4x4 frames through its function pointer, and the
// parameterised test expects encode_flic to answer with the row's code. The later tests cover the
// speed limit and the order of calls on a FlicEncoder: begin_flic, then add_flic_frame for each
// picture, then finish_flic, which closes the encoder again. The last one feeds the same frames
// through both forms and compares bytes and statistics.
struct BadInput {
  const char* name;
  void (*spoil)(std::vector<FlicFrame>& frames);
  ResultCode expected;
};

// Some rows break more than one rule, so they also fix which code wins: a height of -3 in the
// first frame alone makes the sizes differ too, yet ENCODE_BAD_SIZE is expected. The palette rows
// sit just past the limits: 767 of 768 values, and 64 where 63 is the highest; index 100 is the
// green of entry 33.
const BadInput BAD_INPUTS[] = {
    {"no_frames", [](std::vector<FlicFrame>& f) { f.clear(); }, ENCODE_NO_FRAMES},
    {"zero_width", [](std::vector<FlicFrame>& f) { f[0].width = 0; f[1].width = 0; }, ENCODE_BAD_SIZE},
    {"negative_height", [](std::vector<FlicFrame>& f) { f[0].height = -3; }, ENCODE_BAD_SIZE},
    {"mixed_sizes", [](std::vector<FlicFrame>& f) { f[1] = solid_frame(5, 4, 1); }, ENCODE_MIXED_SIZES},
    {"short_pixels", [](std::vector<FlicFrame>& f) { f[1].pixels.pop_back(); }, ENCODE_BAD_PIXELS},
    {"short_palette", [](std::vector<FlicFrame>& f) { f[0].palette.resize(767); }, ENCODE_BAD_PALETTE},
    {"component_64", [](std::vector<FlicFrame>& f) { f[1].palette[100] = 64; }, ENCODE_BAD_PALETTE},
};

class Refused : public ::testing::TestWithParam<BadInput> {};

TEST_P(Refused, WithItsCode) {
  std::vector<FlicFrame> frames = {solid_frame(4, 4, 1), solid_frame(4, 4, 2)};
  GetParam().spoil(frames);
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_EQ(encode_flic(frames, FlicKind::FLI, 1, out), GetParam().expected);
  EXPECT_NE(status_row(GetParam().expected), nullptr) << "a code of the status table";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Refused, ::testing::ValuesIn(BAD_INPUTS),
                         [](const auto& info) { return std::string(info.param.name); });

// 65536 is the first value that sixteen bits cannot hold; the same speed passes as FLC.
TEST(EncoderLimits, FliSpeedMustFitSixteenBits) {
  std::vector<uint8_t> out;
  EXPECT_EQ(encode_flic({solid_frame(2, 2, 0)}, FlicKind::FLI, 65536, out), ENCODE_BAD_SPEED);
  EXPECT_EQ(encode_flic({solid_frame(2, 2, 0)}, FlicKind::FLC, 65536, out), 0);
}

TEST(EncoderLimits, FramesBeforeBeginOrAfterFinishAreRefused) {
  FlicEncoder e;
  std::vector<uint8_t> out;
  EXPECT_EQ(add_flic_frame(e, solid_frame(2, 2, 0)), ENCODE_NOT_STARTED);
  ASSERT_EQ(begin_flic(e, FlicKind::FLI, 1, 2, 2), 0);
  ASSERT_EQ(add_flic_frame(e, solid_frame(2, 2, 0)), 0);
  ASSERT_EQ(finish_flic(e, out), 0);
  EXPECT_EQ(add_flic_frame(e, solid_frame(2, 2, 0)), ENCODE_NOT_STARTED);
  EXPECT_EQ(finish_flic(e, out), ENCODE_NOT_STARTED);
}

TEST(EncoderLimits, FinishWithoutFramesIsRefused) {
  FlicEncoder e;
  std::vector<uint8_t> out;
  ASSERT_EQ(begin_flic(e, FlicKind::FLC, 1, 2, 2), 0);
  EXPECT_EQ(finish_flic(e, out), ENCODE_NO_FRAMES);
}

TEST(Streaming, GivesTheSameBytesAndCounts) {
  std::vector<FlicFrame> frames;
  FlicFrame f = solid_frame(30, 20, 1);
  for (int i = 0; i < 6; ++i) {
    pixel(f, i, i) = static_cast<uint8_t>(i + 2);
    if (i % 2 == 0) set_entry(f, i, 9, 9, 9);
    frames.push_back(f);
    // The repeat has nothing to encode, which gives the one empty record; with it there are 7
    // frames, so 8 records with the ring.
    if (i == 3) frames.push_back(f);
  }
  std::vector<uint8_t> whole;
  FlicEncoderStats whole_stats;
  ASSERT_EQ(encode_flic(frames, FlicKind::FLI, 2, whole, &whole_stats), 0);
  FlicEncoder e;
  // Kind, speed and size must equal what encode_flic was given or derives from the frames, or the
  // headers would differ.
  ASSERT_EQ(begin_flic(e, FlicKind::FLI, 2, 30, 20), 0);
  for (const FlicFrame& frame : frames) ASSERT_EQ(add_flic_frame(e, frame), 0);
  std::vector<uint8_t> streamed;
  ASSERT_EQ(finish_flic(e, streamed), 0);
  EXPECT_EQ(streamed, whole);
  EXPECT_EQ(whole_stats.records, frames.size() + 1);
  EXPECT_EQ(whole_stats.empty_records, 1u);
  EXPECT_EQ(whole_stats.chunks_of_type[11], 4u);  // first frame, two more changes, the ring
  EXPECT_EQ(e.stats.records, whole_stats.records);
}

}  // namespace
