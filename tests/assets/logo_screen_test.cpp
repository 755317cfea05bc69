/*
 * Checks the layout of the logo's text screen, an array of character and attribute pairs in the
 * order of text-mode video memory. The helpers read one cell by row and column, both counted from
 * 0. The tests take the screen area by area: the rules on rows 0 and 13, the logo between them,
 * the caption on row 11 and the empty status area from row 14 down. Failure messages name the
 * cell, so a bad byte can be found directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/logo_screen.h"

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
constexpr uint8_t SPACE = 0x20;
constexpr uint8_t RULE = 0xC4;
constexpr int CAPTION_ROW = 11;

// Two bytes per cell, character first: row 11, column 30 is (880 + 30) * 2 = 1820, with its
// attribute at 1821.
size_t cell_index(int row, int column) { return static_cast<size_t>(row * COLUMNS + column) * 2; }
uint8_t char_at(int row, int column) { return LOGO_SCREEN[cell_index(row, column)]; }
uint8_t attr_at(int row, int column) { return LOGO_SCREEN[cell_index(row, column) + 1]; }

TEST(LogoScreen, NoCellBlinksOrHasABrightBackground) {
  for (int cell = 0; cell < ROWS * COLUMNS; ++cell) {
    // Bit 7 of an attribute means blinking or a bright background, depending on the adapter's
    // setting; kept clear, the screen looks the same either way.
    EXPECT_EQ(LOGO_SCREEN[cell * 2 + 1] & 0x80, 0) << "cell " << cell;
  }
}

TEST(LogoScreen, RulesAreC4AcrossInAllThreeGreys) {
  for (int row : {0, 13}) {
    std::set<uint8_t> greys;
    for (int column = 0; column < COLUMNS; ++column) {
      EXPECT_EQ(char_at(row, column), RULE) << "row " << row << " column " << column;
      const uint8_t attr = attr_at(row, column);
      EXPECT_TRUE(attr == 0x07 || attr == 0x08 || attr == 0x0F)
          << "row " << row << " column " << column << " attribute " << int(attr);
      greys.insert(attr);
    }
    // Each attribute was already limited to the three greys, so a set of three means that all of
    // them occur in this rule.
    EXPECT_EQ(greys.size(), 3u) << "row " << row;
  }
}

TEST(LogoScreen, BlankRowsAndBlankCellsShareOneAttribute) {
  const uint8_t blank = attr_at(1, 0);
  EXPECT_TRUE(blank == 0x07 || blank == 0x0F);
  for (int row = 1; row <= 12; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      // Inked cells are passed over here, so this loop alone would accept ink in a blank row; the
      // next loop closes that gap.
      if (char_at(row, column) != SPACE) continue;
      EXPECT_EQ(attr_at(row, column), blank) << "row " << row << " column " << column;
    }
  }
  for (int row : {1, 10, 12}) {
    for (int column = 0; column < COLUMNS; ++column) {
      EXPECT_EQ(char_at(row, column), SPACE) << "row " << row << " column " << column;
    }
  }
}

TEST(LogoScreen, LogoRowsUseOnlyBlocksAndShadesInTheLogoColours) {
  const std::set<uint8_t> blocks = {0xDB, 0xDC, 0xDF, 0xB0, 0xB1, 0xB2};
  const std::set<uint8_t> colours = {0x01, 0x03, 0x04, 0x07, 0x08, 0x09, 0x0B, 0x0F,
                                     0x13, 0x19, 0x1B, 0x1F, 0x31, 0x39, 0x78, 0x7F};
  std::set<uint8_t> used;
  for (int row = 2; row <= 9; ++row) {
    int drawn = 0;
    for (int column = 0; column < COLUMNS; ++column) {
      const uint8_t character = char_at(row, column);
      if (character == SPACE) continue;
      ++drawn;
      EXPECT_EQ(blocks.count(character), 1u)
          << "row " << row << " column " << column << " character " << int(character);
      EXPECT_EQ(colours.count(attr_at(row, column)), 1u)
          << "row " << row << " column " << column << " attribute " << int(attr_at(row, column));
      used.insert(attr_at(row, column));
    }
    EXPECT_GT(drawn, 0) << "row " << row << " has no part of the logo";
  }
  // Equality also catches a listed colour that the logo no longer uses, which the check on single
  // cells cannot notice.
  EXPECT_EQ(used, colours);
}

TEST(LogoScreen, CaptionIsTheSpacedOutWordCentred) {
  int first = -1;
  int last = -1;
  std::string text;
  for (int column = 0; column < COLUMNS; ++column) {
    if (char_at(CAPTION_ROW, column) == SPACE) continue;
    if (first < 0) first = column;
    last = column;
  }
  // A blank caption row leaves first at -1, and the loop below would then start outside the row.
  ASSERT_GE(first, 0);
  for (int column = first; column <= last; ++column) text += char(char_at(CAPTION_ROW, column));
  EXPECT_EQ(text, "G L I M M E R H O L D");
  const int left_margin = first;
  const int right_margin = COLUMNS - 1 - last;
  // The caption is 21 cells wide, which leaves 59 for the margins. That is odd, so the best
  // possible split is 29 and 30.
  EXPECT_LE(std::abs(left_margin - right_margin), 1);
}

TEST(LogoScreen, CaptionFadesFromWhiteEndsToDarkGreyMiddle) {
  std::vector<uint8_t> attrs;
  for (int column = 0; column < COLUMNS; ++column) {
    if (char_at(CAPTION_ROW, column) != SPACE) attrs.push_back(attr_at(CAPTION_ROW, column));
  }
  // Spaces are left out, so the 11 letters have indices 0 to 10, with the middle at 5; the fixed
  // indices below rely on this count.
  ASSERT_EQ(attrs.size(), 11u);
  EXPECT_EQ(attrs.front(), 0x0F);
  EXPECT_EQ(attrs.back(), 0x0F);
  EXPECT_EQ(attrs[1], 0x07);
  EXPECT_EQ(attrs[9], 0x07);
  EXPECT_EQ(attrs[5], 0x08);
  // 0Fh, then a run of 07h, then 08h up to the middle; mirrored on the right.
  auto rank = [](uint8_t attr) { return attr == 0x0F ? 0 : attr == 0x07 ? 1 : 2; };
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_TRUE(attrs[i] == 0x07 || attrs[i] == 0x08) << "letter " << i;
    EXPECT_GE(rank(attrs[i]), rank(attrs[i - 1])) << "letter " << i;
    // Letter i is paired with 10 - i, so 1 matches 9 and the middle letter matches itself.
    EXPECT_EQ(attrs[i], attrs[10 - i]) << "letter " << i;
  }
}

TEST(LogoScreen, StatusAreaIsBrightWhiteSpaces) {
  // The cursor rows in the program's texts count from 1: the status line sent to row 16 lands on
  // row 15 here and the key prompt on row 23, both inside this area.
  for (int row = 14; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      EXPECT_EQ(char_at(row, column), SPACE) << "row " << row << " column " << column;
      EXPECT_EQ(attr_at(row, column), 0x0F) << "row " << row << " column " << column;
    }
  }
}

}  // namespace
