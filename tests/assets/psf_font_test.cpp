/*
 * Checks the PSF font reader against fonts built byte by byte in memory. The helpers append header
 * fields, glyph rows and a Unicode table to a byte vector, and the tests parse the result and look
 * characters up in the glyph map. Broken inputs are made by cutting or changing one valid font, so
 * each case differs from a good one in a single respect. The last tests go through real files,
 * plain, gzip-compressed and missing.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/fonts/psf_font.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, so 32 becomes 20 00 00 00 in hex; the byte offsets patched in the broken cases
// rely on this order.
void put_le32(Bytes* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Row r of glyph g holds (g + r) mod 256, so a test can tell from one byte which glyph and row was
// read: glyph 7, row 3 gives 10.
void put_glyphs(Bytes* bytes, uint32_t count) {
  for (uint32_t glyph = 0; glyph < count; ++glyph) {
    for (uint32_t row = 0; row < 16; ++row) bytes->push_back(static_cast<uint8_t>(glyph + row));
  }
}

void put_le16(Bytes* bytes, uint16_t value) {
  bytes->push_back(static_cast<uint8_t>(value));
  bytes->push_back(static_cast<uint8_t>(value >> 8));
}

// A PSF1 font of 256 glyphs, 8x16; glyph g lists the characters 0x100 + g, except for
// glyph 1, which lists 'A', a sequence, and 'B', and glyph 2, which lists 'A' again.
Bytes psf1_font(uint8_t mode = 0x02) {
  // Bit 1 of the mode byte announces the Unicode table and bit 0 selects 512 glyphs. The table is
  // appended below whatever the mode says, so mode 0 yields a font whose table is present but not
  // announced.
  Bytes bytes = {0x36, 0x04, mode, 16};
  put_glyphs(&bytes, 256);
  for (uint16_t glyph = 0; glyph < 256; ++glyph) {
    if (glyph == 1) {
      put_le16(&bytes, 'A');
      // 0xFFFE starts a sequence of combined characters and 0xFFFF ends the glyph's list. Neither
      // 'C' nor 'B' may therefore end up in the map as a character of its own.
      put_le16(&bytes, 0xFFFE);
      put_le16(&bytes, 'C');
      put_le16(&bytes, 0x0301);
      put_le16(&bytes, 'B');  // still part of the sequence area, so not a character
    } else if (glyph == 2) {
      put_le16(&bytes, 'A');
    } else {
      put_le16(&bytes, static_cast<uint16_t>(0x100 + glyph));
    }
    put_le16(&bytes, 0xFFFF);
  }
  return bytes;
}

// A PSF2 font of three glyphs with a UTF-8 table: glyph 0 'a', glyph 1 U+263A and U+1F600,
// glyph 2 a sequence only.
Bytes psf2_font(uint32_t flags = 1) {
  // The header is 32 bytes: the magic at 0, version at 4, header size at 8, flags at 12, glyph
  // count at 16, bytes per glyph at 20, height at 24 and width at 28. The whole font is 32 + 3 *
  // 16 + 15 = 95 bytes.
  Bytes bytes = {0x72, 0xB5, 0x4A, 0x86};
  put_le32(&bytes, 0);
  put_le32(&bytes, 32);
  put_le32(&bytes, flags);
  put_le32(&bytes, 3);
  put_le32(&bytes, 16);
  put_le32(&bytes, 16);
  put_le32(&bytes, 8);
  put_glyphs(&bytes, 3);
  // Here 0xFF ends a glyph's list and 0xFE starts a sequence; neither byte can occur in valid
  // UTF-8, so they cannot be mistaken for part of a character.
  const Bytes table = {'a', 0xFF, 0xE2, 0x98, 0xBA, 0xF0, 0x9F, 0x98, 0x80, 0xFF,
                       0xFE, 'e', 0xCC, 0x81, 0xFF};
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

TEST(PsfFont, Psf1GlyphsAndUnicodeTable) {
  PsfFont font{};
  std::string why;
  ASSERT_EQ(parse_psf_font(psf1_font(), &font, &why), 0) << why;
  EXPECT_EQ(font.glyph_count, 256u);
  EXPECT_EQ(font.width, 8u);
  EXPECT_EQ(font.height, 16u);
  EXPECT_EQ(psf_glyph_row(font, 7, 3), 10);
  EXPECT_EQ(font.glyph_of.at(0x100 + 200), 200u);
  EXPECT_EQ(font.glyph_of.at('A'), 1u);  // the first glyph listed wins
  EXPECT_EQ(font.glyph_of.count('B'), 0u);
  EXPECT_EQ(font.glyph_of.count('C'), 0u);
}

TEST(PsfFont, Psf1With512Glyphs) {
  Bytes bytes = {0x36, 0x04, 0x03, 16};
  put_glyphs(&bytes, 512);
  for (int glyph = 0; glyph < 512; ++glyph) {
    // The codes run from 0x2000 to 0x21FF, clear of the two marker values.
    put_le16(&bytes, static_cast<uint16_t>(0x2000 + glyph));
    put_le16(&bytes, 0xFFFF);
  }
  PsfFont font{};
  std::string why;
  ASSERT_EQ(parse_psf_font(bytes, &font, &why), 0) << why;
  EXPECT_EQ(font.glyph_count, 512u);
  EXPECT_EQ(font.glyph_of.at(0x2000 + 511), 511u);
}

TEST(PsfFont, Psf2Utf8Table) {
  PsfFont font{};
  std::string why;
  ASSERT_EQ(parse_psf_font(psf2_font(), &font, &why), 0) << why;
  EXPECT_EQ(font.glyph_count, 3u);
  EXPECT_EQ(font.glyph_of.at('a'), 0u);
  EXPECT_EQ(font.glyph_of.at(U'☺'), 1u);
  EXPECT_EQ(font.glyph_of.at(U'\U0001F600'), 1u);
  EXPECT_EQ(font.glyph_of.count('e'), 0u);
  uint8_t rows[CELL_ROWS];
  ASSERT_TRUE(copy_psf_glyph(font, U'☺', rows));
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[15], 16);
  // A character that the map lacks is reported by the return value.
  EXPECT_FALSE(copy_psf_glyph(font, 'z', rows));
}

struct BrokenFont {
  const char* what;
  Bytes bytes;
  ResultCode expected;
};

Bytes without_tail(Bytes bytes, size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

Bytes with_byte(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(PsfFont, BrokenFontsAreRefused) {
  // Offset 80 is the first byte of the table. Three further on lies the second byte of U+263A, so
  // writing 'x' there breaks a multi-byte character in the middle. Setting byte 19 to 0x40 makes
  // the glyph count 0x40000003; times 16 that would wrap to 48 in 32 bits, exactly the size of the
  // real glyph data, so a wrapped product would look valid.
  const size_t psf2_table = 32 + 3 * 16;
  const BrokenFont cases[] = {
      {"empty", {}, PSF_BAD_FORMAT},
      {"not a font", {'h', 'e', 'l', 'l', 'o', 0, 0, 0}, PSF_BAD_FORMAT},
      {"psf1 header only", {0x36, 0x04, 0x02, 16}, PSF_BAD_FORMAT},
      {"psf1 without table", psf1_font(0x00), PSF_NO_UNICODE_TABLE},
      {"psf1 table cut", without_tail(psf1_font(), 3), PSF_BAD_FORMAT},
      {"psf1 zero height", with_byte(psf1_font(), 3, 0), PSF_BAD_FORMAT},
      {"psf2 header cut", without_tail(psf2_font(), psf2_font().size() - 20), PSF_BAD_FORMAT},
      {"psf2 glyphs cut", without_tail(psf2_font(), 15 + 8), PSF_BAD_FORMAT},
      {"psf2 table cut", without_tail(psf2_font(), 1), PSF_BAD_FORMAT},
      {"psf2 without table", psf2_font(0), PSF_NO_UNICODE_TABLE},
      {"psf2 bad utf-8", with_byte(psf2_font(), psf2_table + 3, 'x'), PSF_BAD_FORMAT},
      {"psf2 glyph size mismatch", with_byte(psf2_font(), 20, 15), PSF_BAD_FORMAT},
      {"psf2 huge glyph count", with_byte(psf2_font(), 19, 0x40), PSF_BAD_FORMAT},
      {"psf2 header size past the end", with_byte(psf2_font(), 9, 0x10), PSF_BAD_FORMAT},
  };
  for (const BrokenFont& c : cases) {
    PsfFont font{};
    std::string why;
    EXPECT_EQ(parse_psf_font(c.bytes, &font, &why), c.expected) << c.what;
    // A refusal has to come with an explanation as well as a code.
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Owns a unique file name for one test. mkstemp creates the file and fills in the X's; the
// descriptor is closed at once because the tests reopen the file by name. The destructor deletes
// it, also when an ASSERT leaves the test early.
struct TempFile {
  std::string path;
  TempFile() {
    char name[] = "/tmp/psf_font_test_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
};

TEST(PsfFont, LoadsPlainAndCompressedFiles) {
  const Bytes bytes = psf2_font();
  TempFile plain;
  TempFile packed;
  FILE* out = std::fopen(plain.path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  gzFile gz = gzopen(packed.path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
  // Pointers are used because copies in the list would delete the files when they are destroyed.
  for (const TempFile* file : {&plain, &packed}) {
    PsfFont font{};
    std::string why;
    EXPECT_EQ(load_psf_font(file->path.c_str(), &font, &why), 0) << why;
    EXPECT_EQ(font.glyph_of.at(U'☺'), 1u);
  }
}

TEST(PsfFont, MissingFileIsReportedAsMissing) {
  PsfFont font{};
  std::string why;
  EXPECT_EQ(load_psf_font("/nonexistent/font.psf.gz", &font, &why), PSF_FILE_MISSING);
  EXPECT_FALSE(why.empty());
}

}  // namespace
