/*
 * Checks the code page 437 table and its conversions in both directions. Expected characters come
 * from a short list of known codes, and the rest is tested by consistency: the UTF-8 must decode
 * to the table's entry, and each entry must lead back to its code.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/cp437.h"

namespace {

// A length of zero or less becomes an empty string, which the tests report as a failure; cast
// directly, a negative length would turn into a huge size.
std::string utf8_of(uint8_t code) {
  char out[4] = {};
  const int length = cp437_to_utf8(code, out);
  return std::string(out, static_cast<size_t>(length > 0 ? length : 0));
}

// Decodes one UTF-8 character; returns U+FFFFFFFF when the bytes are not exactly one.
char32_t decode(const std::string& bytes) {
  // An empty string is handled too: bytes[0] then reads the terminator, giving length 1 against
  // size 0.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (bytes.size() != length) return 0xFFFFFFFF;
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three. For E2 98
  // BA that gives 2, then 0x98, then 0x263A.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0xFFFFFFFF;
    value = value << 6 | (next & 0x3F);
  }
  return value;
}

struct KnownCode {
  uint8_t code;
  const char* utf8;
};

TEST(Cp437, KnownCodesGiveTheirCharacters) {
  const KnownCode known[] = {
      {0x00, " "},   {0x01, "☺"}, {0x02, "☻"},  {0x0F, "☼"}, {0x1F, "▼"}, {0x20, " "},
      {0x41, "A"},   {0x7E, "~"}, {0x7F, "⌂"},  {0x80, "Ç"}, {0xB0, "░"}, {0xC4, "─"},
      {0xCD, "═"},   {0xDB, "█"}, {0xE1, "ß"},  {0xE6, "µ"}, {0xF0, "≡"}, {0xFA, "·"},
      {0xFE, "■"},   {0xFF, "\u00A0"},
  };
  for (const KnownCode& k : known) {
    EXPECT_EQ(utf8_of(k.code), k.utf8) << "code " << int(k.code);
  }
}

TEST(Cp437, Utf8DecodesBackToTheTableEntry) {
  for (unsigned code = 0; code < 256; ++code) {
    const std::string bytes = utf8_of(static_cast<uint8_t>(code));
    ASSERT_FALSE(bytes.empty()) << "code " << code;
    EXPECT_EQ(decode(bytes), CP437_TO_UNICODE[code]) << "code " << code;
  }
}

// Code 0 is left out because it shares the space with 20h. A repeat among the others would leave
// the reverse lookup with two codes for one character.
TEST(Cp437, EveryCodeButZeroHasACharacterOfItsOwn) {
  std::set<char32_t> seen;
  for (unsigned code = 1; code < 256; ++code) {
    EXPECT_TRUE(seen.insert(CP437_TO_UNICODE[code]).second) << "code " << code;
    // Stops short of 7Fh, which is a drawn character here (U+2302) and not ASCII's delete.
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(CP437_TO_UNICODE[code], char32_t(code));
    }
    EXPECT_FALSE(CP437_TO_UNICODE[code] < 0x20 || (CP437_TO_UNICODE[code] >= 0x7F &&
                                                  CP437_TO_UNICODE[code] < 0xA0))
        << "code " << code << " maps to a control character";
  }
}

TEST(Cp437, FromUnicodeFindsTheCodeOfEachGlyph) {
  uint8_t code = 0;
  ASSERT_TRUE(cp437_from_unicode(U'\u2588', &code));
  EXPECT_EQ(code, 0xDB);
  ASSERT_TRUE(cp437_from_unicode(U'\u263A', &code));
  EXPECT_EQ(code, 0x01);
  ASSERT_TRUE(cp437_from_unicode(U'A', &code));
  EXPECT_EQ(code, 'A');
  // Two codes show a space; the lookup must choose 20h, not 00h.
  ASSERT_TRUE(cp437_from_unicode(U' ', &code));
  EXPECT_EQ(code, 0x20);
  // The euro sign is not in the code page, so the lookup must report failure.
  EXPECT_FALSE(cp437_from_unicode(U'\u20AC', &code));
  // Every code but 00h (shown as a space) comes back from its own character.
  for (int c = 1; c < 256; ++c) {
    ASSERT_TRUE(cp437_from_unicode(CP437_TO_UNICODE[c], &code)) << c;
    EXPECT_EQ(code, c);
  }
}

}  // namespace
