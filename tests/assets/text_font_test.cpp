/*
 * Checks the built-in 8x16 text font by properties of its bitmaps instead of comparing it with a
 * stored copy. Each test reaches the rows through one address helper and looks at blank codes,
 * distinct pictures, block and line characters, or the amount of ink.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assets/text_font.h"

namespace {

// Glyphs lie back to back, 16 bytes each with one byte per row: code 0x41 starts at byte 65 * 16 =
// 1040.
const uint8_t* glyph(unsigned code) { return TEXT_FONT_8X16 + size_t{code} * 16; }

bool is_empty(unsigned code) {
  for (int row = 0; row < 16; ++row) {
    if (glyph(code)[row] != 0) return false;
  }
  return true;
}

TEST(TextFont, OnlyTheBlankCodesAreEmpty) {
  for (unsigned code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(is_empty(code), blank) << "code " << code;
  }
}

TEST(TextFont, PictureGlyphsOfControlCodesDiffer) {
  // Each of 01h..1Fh and 7Fh has a picture of its own, not a shared replacement glyph.
  for (unsigned a = 1; a < 32; ++a) {
    // Starting b above a compares each pair once.
    for (unsigned b = a + 1; b < 32; ++b) {
      EXPECT_NE(std::memcmp(glyph(a), glyph(b), 16), 0) << a << " and " << b;
    }
    EXPECT_NE(std::memcmp(glyph(a), glyph(0x7F), 16), 0) << a;
  }
}

TEST(TextFont, BlockCharactersFillTheirPartOfTheCell) {
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(glyph(0xDB)[row], 0xFF) << "full block row " << row;
    // upper and lower half blocks split the cell between them without overlap
    EXPECT_EQ(glyph(0xDF)[row] | glyph(0xDC)[row], 0xFF) << "half blocks row " << row;
    EXPECT_EQ(glyph(0xDF)[row] & glyph(0xDC)[row], 0x00) << "half blocks row " << row;
    EXPECT_EQ(glyph(0xDD)[row] | glyph(0xDE)[row], 0xFF) << "left and right halves row " << row;
  }
  EXPECT_EQ(glyph(0xDF)[0], 0xFF);
  EXPECT_EQ(glyph(0xDC)[15], 0xFF);
}

TEST(TextFont, BoxLinesRunThroughTheWholeCell) {
  int horizontal_rows = 0;
  for (int row = 0; row < 16; ++row) {
    // A row of the horizontal line must be either fully set or empty; a partly set row would leave
    // gaps between neighbouring cells.
    if (glyph(0xC4)[row] == 0xFF) {
      ++horizontal_rows;
    } else {
      EXPECT_EQ(glyph(0xC4)[row], 0) << "row " << row;
    }
    EXPECT_EQ(glyph(0xB3)[row], glyph(0xB3)[0]) << "row " << row;  // a straight vertical
  }
  EXPECT_GE(horizontal_rows, 1);
  EXPECT_NE(glyph(0xB3)[0], 0);
}

TEST(TextFont, ShadesGetDarkerInOrder) {
  // Counts the set pixels of a glyph; the full block has 16 * 8 = 128, the upper end of the scale.
  auto ink = [](unsigned code) {
    int bits = 0;
    for (int row = 0; row < 16; ++row) bits += __builtin_popcount(glyph(code)[row]);
    return bits;
  };
  EXPECT_LT(ink(0xB0), ink(0xB1));
  EXPECT_LT(ink(0xB1), ink(0xB2));
  EXPECT_LT(ink(0xB2), ink(0xDB));
}

}  // namespace
