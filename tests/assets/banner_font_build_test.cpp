/*
 * Checks how the banner and text font tables are built, using small fonts drawn in memory instead
 * of font files. Glyphs are plain bars whose bit pattern tells which font they came from and whose
 * rows show how they were moved or stretched. Each test builds a table and compares whole cells,
 * so stray ink fails as well as missing ink.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "assets/fonts/font_tables.h"
#include "base/cp437.h"

namespace {

using Rows = std::array<uint8_t, CELL_ROWS>;

// The glyph's index is the count before it grows, which matches its place in `glyphs` only because
// the rows are appended in the same call.
void add_glyph(PsfFont* font, char32_t character, const Rows& rows) {
  font->glyph_of[character] = font->glyph_count++;
  font->glyphs.insert(font->glyphs.end(), rows.begin(), rows.end());
}

PsfFont empty_font() {
  PsfFont font{};
  font.width = 8;
  font.height = CELL_ROWS;
  font.bytes_per_row = 1;
  font.bytes_per_glyph = CELL_ROWS;
  return font;
}

// A column of ink from row top to row bottom, inclusive.
Rows bar(int top, int bottom, uint8_t bits = 0x18) {
  Rows rows{};
  for (int row = top; row <= bottom; ++row) rows[static_cast<size_t>(row)] = bits;
  return rows;
}

// Every code page 437 character, drawn as a bar from row 2 to the baseline row 11, like a
// VGA font.
PsfFont full_fallback() {
  // Starts at 1 because entry 0 of the table is a second space, which would repeat the character
  // of 20h.
  PsfFont font = empty_font();
  for (unsigned code = 1; code < 256; ++code) add_glyph(&font, CP437_TO_UNICODE[code], bar(2, 11));
  return font;
}

Rows rows_of(const uint8_t* table, unsigned code) {
  Rows rows{};
  std::memcpy(rows.data(), table + size_t{code} * CELL_ROWS, CELL_ROWS);
  return rows;
}

// The patterns 0x81 and 0x42 occur only in the face, while the fallback draws with bar's default
// 0x18, so a glyph from the wrong font cannot pass.
TEST(BannerFontBuild, FaceGlyphsWinAndTheFallbackFillsGaps) {
  PsfFont face = empty_font();
  add_glyph(&face, 'H', bar(2, 11, 0x81));
  add_glyph(&face, 'x', bar(6, 11, 0x42));
  const PsfFont fallback = full_fallback();
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_banner_font(face, fallback, table, &why), 0) << why;
  // Capitals grow from the console face's rows 2..11 to the banner's 0..11; the x-height grows
  // with them.
  EXPECT_EQ(rows_of(table, 'H'), bar(0, 11, 0x81));
  // Ten capital rows become twelve, so the x's six rows become 6 * 12 / 10 = 7.2, here seven: rows
  // 5..11 above the same baseline.
  EXPECT_EQ(rows_of(table, 'x'), bar(5, 11, 0x42));
  EXPECT_EQ(rows_of(table, 'k'), bar(0, 11));
  // The fallback's space is a bar like its other glyphs, so a blank cell here shows that its ink
  // was not copied.
  EXPECT_EQ(rows_of(table, ' '), Rows{});
  EXPECT_EQ(rows_of(table, 0xB0), Rows{});  // outside the banner's set, though both fonts have it
  EXPECT_EQ(rows_of(table, 250), bar(0, 11));
}

// The face has U+25B6, while code 10h stands for U+25BA, which the fallback does have. Finding
// 0xF0 in the cell shows that the face's lookalike wins over the fallback's exact character.
TEST(BannerFontBuild, StandInGlyphsOfTheFaceAreUsed) {
  PsfFont face = empty_font();
  add_glyph(&face, U'▶', bar(5, 9, 0xF0));
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_banner_font(face, full_fallback(), table, &why), 0) << why;
  EXPECT_EQ(rows_of(table, 0x10), bar(3, 8, 0xF0));  // 10h is ►, stretched with the rest
}

// H ends on row 13, two below the banner's baseline row 11, so the whole face moves up by two. The
// g's rows 14 and 15 lie below the baseline and land on 12 and 13 without being stretched.
TEST(BannerFontBuild, LowSittingFaceIsLiftedOntoTheBaseline) {
  PsfFont face = empty_font();
  add_glyph(&face, 'H', bar(4, 13));
  add_glyph(&face, 'g', bar(7, 15));
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_banner_font(face, full_fallback(), table, &why), 0) << why;
  EXPECT_EQ(rows_of(table, 'H'), bar(0, 11));
  EXPECT_EQ(rows_of(table, 'g'), bar(3, 13));
}

// The g has three rows below the baseline, 12..14, but only rows 12 and 13 to hold them. One plain
// stem row is given up so that the hook on row 14 survives on row 13.
TEST(BannerFontBuild, DeepDescendersKeepTheirHook) {
  PsfFont face = empty_font();
  Rows g = bar(5, 13, 0x06);
  g[14] = 0x7C;  // the hook at the bottom of the descender
  add_glyph(&face, 'g', g);
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_banner_font(face, full_fallback(), table, &why), 0) << why;
  const Rows built = rows_of(table, 'g');
  Rows expected = bar(3, 12, 0x06);
  expected[13] = 0x7C;
  EXPECT_EQ(built, expected);
}

// These characters may not reach below row 11. The underscore lies wholly under the baseline, so
// cutting would erase it and it moves up from 14 to 11 instead; the other two lose their ends and
// fill rows 0..11.
TEST(BannerFontBuild, OverhangsMoveUpOrAreCut) {
  PsfFont face = empty_font();
  add_glyph(&face, '_', bar(14, 14, 0xFE));
  add_glyph(&face, '$', bar(1, 13));
  add_glyph(&face, '|', bar(0, 15));
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_banner_font(face, full_fallback(), table, &why), 0) << why;
  EXPECT_EQ(rows_of(table, '_'), bar(11, 11, 0xFE));
  EXPECT_EQ(rows_of(table, '$'), bar(0, 11));
  EXPECT_EQ(rows_of(table, '|'), bar(0, 11));
}

// U+2665 is code 03h, and the empty face offers no replacement, so the message has to name that
// code.
TEST(BannerFontBuild, CharacterInNeitherFontIsAnError) {
  PsfFont fallback = full_fallback();
  fallback.glyph_of.erase(U'♥');
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  EXPECT_EQ(build_banner_font(empty_font(), fallback, table, &why), FONT_GLYPH_MISSING);
  EXPECT_NE(why.find("03h"), std::string::npos) << why;
}

// Only the declared height changes, not the glyph data, and a wrong cell is refused in either
// position, face or fallback.
TEST(FontTables, FontsOfOtherCellSizesAreRefused) {
  PsfFont narrow = full_fallback();
  narrow.height = 14;
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  EXPECT_EQ(build_text_font(narrow, table, &why), FONT_WRONG_CELL);
  EXPECT_EQ(build_banner_font(narrow, full_fallback(), table, &why), FONT_WRONG_CELL);
  EXPECT_EQ(build_banner_font(full_fallback(), narrow, table, &why), FONT_WRONG_CELL);
}

TEST(FontTables, TextFontTakesEveryCodeThroughUnicode) {
  PsfFont font = empty_font();
  // listed in reverse so that glyph order and code order differ
  for (unsigned code = 255; code >= 1; --code) {
    // The top row of each glyph holds its own code. Code 255 gets glyph 0 and code 1 gets glyph
    // 254, so a table filled in glyph order would fail the comparison below.
    add_glyph(&font, CP437_TO_UNICODE[code], bar(0, 0, static_cast<uint8_t>(code)));
  }
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  ASSERT_EQ(build_text_font(font, table, &why), 0) << why;
  for (unsigned code = 1; code < 256; ++code) EXPECT_EQ(table[size_t{code} * CELL_ROWS], code);
  EXPECT_EQ(rows_of(table, 0), rows_of(table, 0x20));  // 00h shows as a space

  // Comes last because it damages the font the checks above rely on.
  font.glyph_of.erase(U'⌂');
  EXPECT_EQ(build_text_font(font, table, &why), FONT_GLYPH_MISSING);
  EXPECT_NE(why.find("7Fh"), std::string::npos) << why;
}

}  // namespace
