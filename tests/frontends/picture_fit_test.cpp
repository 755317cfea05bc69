// Where the picture goes: the window's 4:3 rectangle, the whole-factor enlargement, the first
// window size and the terminal's half-block area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frontends/picture_fit.h"

namespace {

struct FitCase {
  int width;
  int height;
  PictureRect expected;
};

TEST(FitPicture, CentredFourByThreeWithWholeLineMultiplesWhereTheyFit) {
  const FitCase cases[] = {
      {1067, 800, {0, 0, 1067, 800}},      // exactly twice the scan lines
      {1280, 800, {106, 0, 1067, 800}},    // wider than 4:3: bars left and right
      {1067, 1000, {0, 100, 1067, 800}},   // taller: bars above and below
      {1100, 840, {16, 20, 1067, 800}},    // 800 of 825 fits: snaps to the whole multiple
      {960, 720, {0, 0, 960, 720}},        // 400 would lose too much: fills the height
      {1920, 1080, {240, 0, 1440, 1080}},  // 800 of 1080 is too little: fills
      {3840, 2160, {586, 80, 2667, 2000}}, // 2000 of 2160 fits well enough
      {400, 300, {0, 0, 400, 300}},        // smaller than the picture: shrinks
      {0, 300, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    PictureRect r = fit_picture(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(r.height, c.expected.height) << c.width << "x" << c.height;
  }
}

TEST(FitPicture, NeverLeavesTheWindowAndKeepsFourByThree) {
  for (int w = 200; w <= 2600; w += 37) {
    for (int h = 150; h <= 1700; h += 41) {
      PictureRect r = fit_picture(w, h);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.width, w);
      ASSERT_LE(r.y + r.height, h);
      ASSERT_NEAR(r.width * 3.0, r.height * 4.0, 4.0) << w << "x" << h;
    }
  }
}

TEST(PrescaleSize, WholeFactorsAtLeastAsLargeAsTheTarget) {
  PrescaleSize text = prescale_size(720, 400, PictureRect{0, 0, 1067, 800});
  EXPECT_EQ(text.width, 1440);
  EXPECT_EQ(text.height, 800);
  PrescaleSize graphics = prescale_size(320, 200, PictureRect{0, 0, 1067, 800});
  EXPECT_EQ(graphics.width, 1280);
  EXPECT_EQ(graphics.height, 800);
  PrescaleSize small = prescale_size(720, 400, PictureRect{0, 0, 533, 400});
  EXPECT_EQ(small.width, 720);
  EXPECT_EQ(small.height, 400);
}

TEST(InitialWindowSize, WholeMultipleOfTheLinesThatFitsTheDesktop) {
  PictureRect big = initial_window_size(1920, 1080);
  EXPECT_EQ(big.height, 800);
  EXPECT_EQ(big.width, 1067);
  PictureRect large = initial_window_size(3840, 2160);
  EXPECT_EQ(large.height, 1600);
  PictureRect laptop = initial_window_size(1366, 768);
  EXPECT_EQ(laptop.height, 480);
  EXPECT_EQ(laptop.width, 640);
}

TEST(FitHalfBlocks, FourByThreeForTheCellShape) {
  // Unknown cells are taken as twice as high as wide: a half cell is square.
  PictureRect r = fit_half_blocks(80, 24, 0, 0);
  EXPECT_EQ(r.height, 48);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.x, 8);
  EXPECT_EQ(r.y, 0);
  PictureRect wide = fit_half_blocks(200, 30, 0, 0);
  EXPECT_EQ(wide.height, 60);
  EXPECT_EQ(wide.width, 80);
  EXPECT_EQ(wide.x, 60);
  PictureRect tall = fit_half_blocks(40, 60, 0, 0);
  EXPECT_EQ(tall.width, 40);
  EXPECT_EQ(tall.height, 30);
  EXPECT_EQ(tall.y, (60 - 15) / 2);
  // Cells of 10x20 pixels are the same shape as unknown ones; 10x30 make half cells taller.
  PictureRect known = fit_half_blocks(80, 24, 10, 20);
  EXPECT_EQ(known.width, 64);
  PictureRect taller = fit_half_blocks(80, 24, 10, 30);
  EXPECT_EQ(taller.width, 80);   // 800 pixels wide
  EXPECT_EQ(taller.height, 40);  // 40 half cells of 15 pixels: 600 high
}

}  // namespace

struct PixelFitCase {
  int width, height, cell_width, cell_height;
  PictureRect expected;
};

TEST(FitTerminalPixels, LargestFourByThreeOnACellCornerWithWholeMultiplesWhereTheyFit) {
  const PixelFitCase cases[] = {
      {1280, 960, 10, 20, {0, 0, 1280, 960}},     // four times the columns; 960 lines fill
      {1000, 800, 10, 20, {0, 20, 1000, 750}},    // 960 columns would bend 4:3 by 4 %
      {1600, 1300, 8, 16, {0, 48, 1600, 1200}},   // five times each way, exactly 4:3
      {900, 640, 9, 16, {45, 16, 800, 600}},      // 600 of 640 lines: three times the lines
      {600, 507, 6, 13, {0, 26, 600, 450}},       // 400 lines would lose too much
      {100, 60, 10, 20, {10, 0, 80, 60}},         // smaller than the picture
      {0, 500, 10, 20, {0, 0, 0, 0}},
      {800, 600, 0, 20, {0, 0, 0, 0}},            // no cell size: no pixels
  };
  for (const PixelFitCase& c : cases) {
    PictureRect r = fit_terminal_pixels(c.width, c.height, c.cell_width, c.cell_height, 320, 200);
    std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(r.x, c.expected.x) << name;
    EXPECT_EQ(r.y, c.expected.y) << name;
    EXPECT_EQ(r.width, c.expected.width) << name;
    EXPECT_EQ(r.height, c.expected.height) << name;
  }
}

TEST(FitTerminalPixels, StaysInsideAndNearFourByThreeAtEverySize) {
  for (int w = 100; w <= 3000; w += 53) {
    for (int h = 80; h <= 2000; h += 47) {
      PictureRect r = fit_terminal_pixels(w, h, 7, 15, 320, 200);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.width, w) << w << "x" << h;
      ASSERT_LE(r.y + r.height, h) << w << "x" << h;
      ASSERT_EQ(r.x % 7, 0);
      ASSERT_EQ(r.y % 15, 0);
      double aspect = double(r.width) / r.height;
      ASSERT_NEAR(aspect, 4.0 / 3.0, 4.0 / 3.0 * 0.031) << w << "x" << h;
      // Never much smaller than the largest 4:3 rectangle.
      int largest = std::min(h, w * 3 / 4);
      ASSERT_GE(r.height * 10, largest * 9) << w << "x" << h;
    }
  }
}
