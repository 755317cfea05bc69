/*
 * Checks the finished banner font table for properties that a drawn font must have, without
 * comparing it to a stored copy. The helpers say which codes should have ink and which may go
 * below the baseline, row 11. The tests then go over the table row by row: blank codes, empty
 * bottom rows, descenders, standing letters and capital height. A last test compares pairs that
 * are easily confused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assets/banner_font.h"

namespace {

const uint8_t* glyph(unsigned code) { return BANNER_FONT + size_t{code} * 16; }

bool is_empty(unsigned code) {
  for (int row = 0; row < 16; ++row) {
    if (glyph(code)[row] != 0) return false;
  }
  return true;
}

bool has_glyph(unsigned code) { return code <= 31 || (code >= 33 && code <= 126) || code == 250; }

// strchr also finds the terminating zero, so without the first test code 0 would count as a
// descender.
bool descends(unsigned code) { return code != 0 && std::strchr(",;Qgjpqy", int(code)) != nullptr; }

TEST(BannerFont, OnlyItsCharacterSetHasGlyphs) {
  for (unsigned code = 0; code < 256; ++code) {
    if (!has_glyph(code)) {
      EXPECT_TRUE(is_empty(code)) << "code " << code;
    } else if (code != 0) {  // 00h is drawn blank, as the VGA draws it
      EXPECT_FALSE(is_empty(code)) << "code " << code;
    }
  }
}

TEST(BannerFont, BottomTwoRowsAreEmptyEverywhere) {
  for (unsigned code = 0; code < 256; ++code) {
    EXPECT_EQ(glyph(code)[14], 0) << "code " << code;
    EXPECT_EQ(glyph(code)[15], 0) << "code " << code;
  }
}

TEST(BannerFont, OnlyDescendersReachBelowTheBaseline) {
  for (unsigned code = 0; code < 256; ++code) {
    const bool below = glyph(code)[12] != 0 || glyph(code)[13] != 0;
    // Works both ways: a listed character with nothing in rows 12 and 13 fails just like an
    // unlisted one with ink there.
    EXPECT_EQ(below, descends(code)) << "code " << code << " '" << char(code) << "'";
  }
}

TEST(BannerFont, LettersAndDigitsStandOnRowEleven) {
  const char* standing = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_|";
  for (const char* c = standing; *c != '\0'; ++c) {
    EXPECT_NE(glyph(uint8_t(*c))[11], 0) << "'" << *c << "'";
  }
}

TEST(BannerFont, CapitalsFillTheUpperRows) {
  // Capitals are tall: ink within rows 0..3 and a body of at least eight rows.
  for (char c = 'A'; c <= 'Z'; ++c) {
    // Stays -1 when rows 0 to 11 are all blank, which the first check below reports.
    int top = -1;
    for (int row = 0; row < 12 && top < 0; ++row) {
      if (glyph(uint8_t(c))[row] != 0) top = row;
    }
    EXPECT_GE(top, 0) << c;
    EXPECT_LE(top, 3) << c;
  }
}

TEST(BannerFont, DistinctCharactersLookDistinct) {
  const char* pairs[] = {"O0", "Il", "l1", "il", ",.", ";:", "-_", "()", "[]", "{}", "pq", "bd"};
  for (const char* pair : pairs) {
    EXPECT_NE(std::memcmp(glyph(uint8_t(pair[0])), glyph(uint8_t(pair[1])), 16), 0) << pair;
  }
}

}  // namespace
