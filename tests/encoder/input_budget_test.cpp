// The pixel and work budgets of the encoder's inputs: a picture's pixels (not its stored bytes)
// and the pixels of all the frames of an input are bounded before anything is decoded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/grey_png.h"
#include "tools/encoder/gif_frames.h"
#include "tools/encoder/input_budget.h"
#include "tools/encoder/png_picture.h"

namespace {

struct RefusalCase {
  const char* name;
  int64_t width, height;
  uint64_t frames;
  InputBudget budget;
  const char* refusal;  // empty: within the budget
};

const RefusalCase REFUSAL_CASES[] = {
    {"a_picture_at_its_limit", 4, 8, 1, {32, 1000}, ""},
    {"a_picture_past_its_limit", 4, 9, 1, {32, 1000}, "a picture of 4x9 is 36 pixels, more than the 32 --max-pixels allows"},
    {"frames_at_the_work_limit", 4, 8, 10, {32, 320}, ""},
    {"frames_past_the_work_limit", 4, 8, 11, {32, 320},
     "11 pictures of 4x8 are 352 pixels to decode, more than the 320 --max-work allows"},
    {"the_defaults_take_8k", 7680, 4320, 1, {}, ""},
    {"the_defaults_take_the_longest_flic", 320, 200, 65535, {}, ""},
    {"a_total_past_64_bits", 32767, 32767, UINT64_MAX, {INT64_MAX, DEFAULT_MOST_WORK}, "18446744073709551615 pictures of 32767x32767 are more than 2^64 pixels to decode, more than the 4294967296 --max-work allows"},
    {"no_pixels_is_no_work", 0, 5, 1000, {32, 1}, ""},
};

class BudgetRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BudgetRefusal, SaysWhatPassesTheBudget) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(budget_refusal(c.budget, c.width, c.height, c.frames), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Cases, BudgetRefusal, ::testing::ValuesIn(REFUSAL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

std::string temp_png(const char* tag) {
  return "/tmp/glimmer_budget_" + std::to_string(::getpid()) + "_" + tag + ".png";
}


// A 1-bit picture stores 8 pixels a byte and becomes 7 bytes a pixel here (RGBA, then RGB): it is
// its pixels that count. 64x64 of 1 bit is 512 stored bytes and 4096 pixels.
TEST(PngBudget, PixelsCountNotStoredBytes) {
  const std::string path = temp_png("one_bit");
  ASSERT_TRUE(write_grey_png(path, 64, 64, 1));
  PngPicture picture;
  std::string error;
  EXPECT_EQ(read_png_picture(path, picture, error, InputBudget{4095, DEFAULT_MOST_WORK}), PNG_TOO_LARGE);
  EXPECT_EQ(error, "a picture of 64x64 is 4096 pixels, more than the 4095 --max-pixels allows");
  EXPECT_TRUE(picture.rgb.empty());
  ASSERT_EQ(read_png_picture(path, picture, error, InputBudget{4096, DEFAULT_MOST_WORK}), 0) << error;
  EXPECT_EQ(picture.rgb.size(), size_t{64} * 64 * 3);
  std::remove(path.c_str());
}

// libpng's own limit stops a side past 32767 in the header, before the reader sees it.
TEST(PngBudget, ASidePast32767IsRefusedByLibpng) {
  const std::string path = temp_png("wide");
  ASSERT_TRUE(write_grey_png(path, 40000, 1, 1));
  PngPicture picture;
  std::string error;
  EXPECT_EQ(read_png_picture(path, picture, error), PNG_UNREADABLE);
  EXPECT_EQ(error, "Invalid IHDR data (Image width exceeds user limit in IHDR)");
  std::remove(path.c_str());
}

// A GIF of `frames` frames of width x height (the LZW data of a single pixel each) on a screen of
// the size given.
std::vector<uint8_t> gif_of(unsigned screen_width, unsigned screen_height, unsigned width, unsigned height,
                            unsigned frames) {
  auto word = [](std::vector<uint8_t>& to, unsigned v) {
    to.push_back(static_cast<uint8_t>(v));
    to.push_back(static_cast<uint8_t>(v >> 8));
  };
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  word(gif, screen_width);
  word(gif, screen_height);
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  for (unsigned n = 0; n < frames; ++n) {
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0});
    word(gif, width);
    word(gif, height);
    gif.insert(gif.end(), {0, 2, 2, 0x44, 0x01, 0});
  }
  gif.push_back(0x3B);
  return gif;
}

struct GifBudgetCase {
  const char* name;
  unsigned screen_width, screen_height, width, height, frames;
  InputBudget budget;
  const char* refusal;  // empty: read
};

const GifBudgetCase GIF_BUDGET_CASES[] = {
    {"within_the_budget", 16, 16, 1, 1, 10, {256, 2570}, ""},
    {"a_screen_past_the_pixels", 16, 17, 1, 1, 1, {256, 100000},
     "a picture of 16x17 is 272 pixels, more than the 256 --max-pixels allows"},
    {"a_frame_past_the_pixels", 16, 16, 17, 16, 1, {256, 100000},
     "frame 1: a picture of 17x16 is 272 pixels, more than the 256 --max-pixels allows"},
    {"frames_past_the_work", 16, 16, 1, 1, 10, {256, 2569},
     "10 frames on a screen of 16x16 are 2570 pixels to decode and draw, more than the 2569 --max-work allows"},
    // What giflib holds is each frame's own pixels, whatever the screen: they count too.
    {"frames_larger_than_their_screen", 1, 1, 16, 16, 10, {256, 2569},
     "10 frames on a screen of 1x1 are 2570 pixels to decode and draw, more than the 2569 --max-work allows"},
};

class GifBudget : public ::testing::TestWithParam<GifBudgetCase> {};

TEST_P(GifBudget, IsHeldBeforeTheFramesAreRead) {
  const GifBudgetCase& c = GetParam();
  const std::vector<uint8_t> gif = gif_of(c.screen_width, c.screen_height, c.width, c.height, c.frames);
  GifFrames frames;
  std::string error;
  const ResultCode opened = open_gif_memory(frames, gif.data(), gif.size(), error, c.budget);
  if (*c.refusal == '\0') {
    EXPECT_EQ(opened, 0) << error;
    EXPECT_EQ(gif_frame_count(frames), static_cast<int>(c.frames));
  } else {
    EXPECT_EQ(opened, GIF_UNREADABLE);
    EXPECT_EQ(error, c.refusal);
    EXPECT_EQ(frames.gif, nullptr);
  }
  close_gif_frames(frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifBudget, ::testing::ValuesIn(GIF_BUDGET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
