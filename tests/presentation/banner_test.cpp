// The banner renderer: exact pixel coverage, shading by glyph row, the empty ninth column.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/banner_font.h"
#include "platform/bios.h"
#include "platform/video_memory.h"
#include "presentation/banner.h"
#include "tests/support/machine_fixture.h"

namespace {

// Draws banner text on a test machine and checks the result byte by byte. The screen, and in the
// last test the strip, is first filled with a marker, so a byte left alone can be told from one
// written as background 0.
constexpr uint8_t CANARY = 0xEE;

// The mode set clears video memory, so the marker fill must come after it.
struct BannerScreen {
  ScopedTestMachine machine;
  std::vector<uint8_t> strip = std::vector<uint8_t>(GLYPH_STRIP_BYTES);
  uint8_t* screen;

  BannerScreen() {
    bios_set_video_mode(0x13);
    screen = video_memory_a000();
    std::memset(screen, CANARY, 64000);
  }
};

struct CoverageCase {
  const char* text;
  int x_first;
  int x_last;
};

}  // namespace

TEST(Banner, WritesExactlyItsRectangleInRowFour) {
  // Text is centred in 40 columns of 8 pixels but takes 9 pixels a character: 12 characters start
  // at (28 / 2) * 8 = 112 and end at 112 + 12 * 9 - 1 = 219.
  const CoverageCase cases[] = {{"Glimmerhold.", 112, 219}, {"Call it.", 128, 199}};
  for (const CoverageCase& c : cases) {
    BannerScreen b;
    draw_banner_line(b.strip.data(), 4, c.text);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool inside = y >= 64 && y <= 79 && x >= c.x_first && x <= c.x_last;
        uint8_t v = b.screen[y * 320 + x];
        if (!inside) {
          ASSERT_EQ(v, CANARY) << c.text << " wrote outside at " << x << "," << y;
        } else {
          ASSERT_NE(v, CANARY) << c.text << " left " << x << "," << y;
        }
      }
    }
    // Every ninth column is background.
    int n = static_cast<int>(std::strlen(c.text));
    for (int j = 0; j < n; ++j) {
      for (int y = 64; y < 80; ++y) EXPECT_EQ(b.screen[y * 320 + c.x_first + 9 * j + 8], 0);
    }
  }
}

TEST(Banner, SetPixelsAreShadedByGlyphRow) {
  BannerScreen b;
  draw_banner_line(b.strip.data(), 4, "Glimmerhold.");
  // -1 stands for a glyph row without a set pixel, as row 14 must be for this text.
  std::vector<int> seen(16, -1);
  for (int l = 0; l < 16; ++l) {
    for (int x = 112; x <= 219; ++x) {
      uint8_t v = b.screen[(64 + l) * 320 + x];
      if (v != 0) {
        if (seen[l] < 0) seen[l] = v;
        EXPECT_EQ(v, seen[l]) << "row " << l;
      }
    }
  }
  EXPECT_EQ(seen[0], 32);
  EXPECT_EQ(seen[7], 39);
  EXPECT_EQ(seen[11], 35);
  EXPECT_EQ(seen[14], -1);
}

TEST(Banner, ASpaceIsABlockOfBackgroundAndAnEmptyTextDrawsNothing) {
  BannerScreen b;
  draw_banner_line(b.strip.data(), 4, "");
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(b.screen[i], CANARY);
  draw_banner_line(b.strip.data(), 4, " ");
  // One character: x0 = (39 / 2) * 8 = 152.
  for (int y = 64; y < 80; ++y) {
    for (int x = 152; x < 161; ++x) EXPECT_EQ(b.screen[y * 320 + x], 0);
    EXPECT_EQ(b.screen[y * 320 + 161], CANARY);
  }
}

TEST(Banner, TheStripIsColumnMajorWithEveryCellWritten) {
  BannerScreen b;
  std::memset(b.strip.data(), CANARY, b.strip.size());
  render_glyph_strip(b.strip.data(), "\xFA");  // the one glyph above 127 that the font has
  int set = 0;
  for (int i = 0; i < GLYPH_CELL_BYTES; ++i) {
    ASSERT_NE(b.strip[i], CANARY);
    // Sixteen bytes run down one column before the next starts: byte 35 is column 2, row 3. Bit 7
    // of a font row is the leftmost pixel; column 8 has no font bit and must be 0.
    int k = i / 16;
    int l = i % 16;
    bool bit = k < 8 && ((BANNER_FONT[0xFA * 16 + l] >> (7 - k)) & 1);
    EXPECT_EQ(b.strip[i], bit ? 32 + BANNER_ROW_SHADES[l] : 0);
    set += bit;
  }
  EXPECT_GT(set, 0);
  EXPECT_EQ(b.strip[GLYPH_CELL_BYTES], CANARY);
}
