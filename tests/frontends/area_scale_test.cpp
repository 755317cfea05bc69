// Resizing by area: exact copies for whole enlargements, exact averages for reductions, and the
// same result whether a picture is scaled whole or row by row after a change.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/area_scale.h"

namespace {

std::vector<uint8_t> grey_picture(const std::vector<uint8_t>& values) {
  std::vector<uint8_t> rgb;
  for (uint8_t v : values) rgb.insert(rgb.end(), {v, v, v});
  return rgb;
}

// A picture where every pixel differs: r = x, g = y, b = x + y.
std::vector<uint8_t> ramp_picture(int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.insert(rgb.end(), {uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * 3 + y * 5)});
    }
  }
  return rgb;
}

TEST(AreaScale, WholeEnlargementRepeatsEachPixel) {
  std::vector<uint8_t> rgb = ramp_picture(5, 3);
  RgbImage out;
  scale_by_area(rgb.data(), 5, 3, 15, 12, out);
  ASSERT_EQ(out.rgb.size(), size_t(15 * 12 * 3));
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 15; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(out.rgb[(y * 15 + x) * 3 + c], rgb[((y / 4) * 5 + x / 3) * 3 + c])
            << x << "," << y;
      }
    }
  }
}

TEST(AreaScale, ReductionAveragesTheCoveredPixels) {
  // 4x2 down to 2x1: each output averages a 2x2 block.
  std::vector<uint8_t> rgb = grey_picture({0, 100, 200, 255, 50, 50, 0, 1});
  RgbImage out;
  scale_by_area(rgb.data(), 4, 2, 2, 1, out);
  EXPECT_EQ(out.rgb[0], 50);   // (0 + 100 + 50 + 50) / 4
  EXPECT_EQ(out.rgb[3], 114);  // (200 + 255 + 0 + 1) / 4 = 114
}

TEST(AreaScale, UnevenReductionWeighsPartlyCoveredPixels) {
  // 3 pixels into 2: output 0 is pixel 0 plus half of pixel 1, output 1 the other half plus 2.
  std::vector<uint8_t> rgb = grey_picture({90, 30, 240});
  RgbImage out;
  scale_by_area(rgb.data(), 3, 1, 2, 1, out);
  EXPECT_EQ(out.rgb[0], 70);   // (90 + 30 / 2) / 1.5
  EXPECT_EQ(out.rgb[3], 170);  // (30 / 2 + 240) / 1.5
}

TEST(AreaScale, UnevenEnlargementBlendsOnlyAtPixelEdges) {
  // 2 pixels into 3: the middle output straddles both.
  std::vector<uint8_t> rgb = grey_picture({0, 255});
  RgbImage out;
  scale_by_area(rgb.data(), 2, 1, 3, 1, out);
  EXPECT_EQ(out.rgb[0], 0);
  EXPECT_EQ(out.rgb[3], 128);
  EXPECT_EQ(out.rgb[6], 255);
}

TEST(AreaScale, RoundsToTheNearestValue) {
  std::vector<uint8_t> rgb = grey_picture({0, 0, 1, 0, 0, 0});  // average 1/6 rounds to 0
  RgbImage out;
  scale_by_area(rgb.data(), 6, 1, 1, 1, out);
  EXPECT_EQ(out.rgb[0], 0);
  rgb = grey_picture({1, 1, 0, 1, 0, 0});  // 3/6 rounds up
  scale_by_area(rgb.data(), 6, 1, 1, 1, out);
  EXPECT_EQ(out.rgb[0], 1);
}

TEST(AreaScale, LargeReductionsAreExactToo) {
  // 1200x1000 pixels into one: more than 2^20 source pixels per output.
  std::vector<uint8_t> rgb(size_t(1200) * 1000 * 3, 200);
  rgb[0] = 0;
  RgbImage out;
  scale_by_area(rgb.data(), 1200, 1000, 1, 1, out);
  EXPECT_EQ(out.rgb[0], 200);  // one dark pixel among 1.2 million changes nothing
  EXPECT_EQ(out.rgb[1], 200);
}

TEST(AreaScale, RowsRedoneAfterAChangeMatchAWholeScale) {
  const int w = 32, h = 20, ow = 47, oh = 33;  // blends both ways
  std::vector<uint8_t> before = ramp_picture(w, h);
  std::vector<uint8_t> after = before;
  for (int x = 0; x < w; ++x) after[(7 * w + x) * 3 + 1] = 250;  // row 7 changes

  AreaScaler scaler;
  prepare_area_scaler(scaler, w, h, ow, oh);
  std::vector<uint8_t> incremental(size_t(ow) * oh * 3);
  scale_source_rows(scaler, before.data(), 0, h - 1);
  scale_output_rows(scaler, 0, oh - 1, incremental.data(), size_t(ow) * 3, PixelLayout::RGB24);
  scale_source_rows(scaler, after.data(), 7, 7);
  int first = 0, last = 0;
  output_rows_reached(scaler, 7, 7, &first, &last);
  EXPECT_LE(first, 7 * oh / h);
  EXPECT_GE(last, (8 * oh - 1) / h);
  scale_output_rows(scaler, first, last, incremental.data(), size_t(ow) * 3, PixelLayout::RGB24);

  RgbImage whole;
  scale_by_area(after.data(), w, h, ow, oh, whole);
  EXPECT_EQ(incremental, whole.rgb);
}

TEST(AreaScale, WritesThirtyTwoBitPixels) {
  std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60};
  AreaScaler scaler;
  prepare_area_scaler(scaler, 2, 1, 4, 2);
  scale_source_rows(scaler, rgb.data(), 0, 0);
  std::vector<uint32_t> out(8);
  scale_output_rows(scaler, 0, 1, reinterpret_cast<uint8_t*>(out.data()), 16, PixelLayout::XRGB8888);
  const uint32_t left = 0x000A141E, right = 0x0028323C;
  const std::vector<uint32_t> expected = {left, left, right, right, left, left, right, right};
  EXPECT_EQ(out, expected);
}

}  // namespace
