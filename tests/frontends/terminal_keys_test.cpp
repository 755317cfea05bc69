// What terminals send for keys, decoded into BIOS key codes.
#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal_keys.h"
#include "tests/support/case_names.h"

namespace {

// Byte strings as terminals send them go through one helper into the decoder, which answers with a
// status, a BIOS key code and the number of bytes used. A complete key is reported at once, an
// unfinished sequence asks for more, and bytes that stand for no key are skipped with a length of
// their own. Once the pause has run out, an unfinished escape sequence yields the Escape key
// instead. The length ties the calls together, since a reader moves on by it before decoding
// again.
KeyDecode decode(const std::string& bytes, bool timed_out = false) {
  // The size travels separately from the pointer, so a zero byte counts as input and does not end
  // the string.
  return decode_terminal_key(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), timed_out);
}

// The code holds the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E with 'a', 0x61. Keys without a character, such as the arrows, have a low byte of 0.
struct KeyCase {
  const char* what;
  std::string bytes;
  uint16_t code;
};

class CompleteKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CompleteKeys, GiveTheirBiosCodeAndUseAllTheirBytes) {
  const KeyCase& c = GetParam();
  KeyDecode d = decode(c.bytes);
  // A code means something only with the KEY status, so the test stops here on anything else.
  ASSERT_EQ(d.status, KeyDecodeStatus::KEY) << c.what;
  EXPECT_EQ(d.code, c.code) << c.what;
  EXPECT_EQ(d.length, c.bytes.size()) << c.what;
}

// In the modified sequences parameter 2 is shift, 3 is alt and 5 is ctrl, so "1;5D" is ctrl+left.
// The alt+1 literal is split because a hex escape would otherwise take the digit 1 into itself,
// and ctrl+@ is built by length because a string made from a plain literal would stop at the zero.
// The UTF-8 rows give a code page 437 character with scan code 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CompleteKeys,
    ::testing::Values(
        KeyCase{"space", " ", 0x3920}, KeyCase{"a", "a", 0x1E61}, KeyCase{"A", "A", 0x1E41},
        KeyCase{"digit", "7", 0x0837}, KeyCase{"enter (CR)", "\r", 0x1C0D},
        KeyCase{"ctrl+enter (LF)", "\n", 0x1C0A}, KeyCase{"tab", "\t", 0x0F09},
        KeyCase{"backspace (DEL)", "\x7f", 0x0E08}, KeyCase{"ctrl+c", "\x03", 0x2E03},
        KeyCase{"ctrl+a", "\x01", 0x1E01}, KeyCase{"ctrl+@ is not ctrl+break", std::string(1, '\0'), 0x0300},
        KeyCase{"ctrl+backslash", "\x1c", 0x2B1C},
        KeyCase{"up", "\x1b[A", 0x4800}, KeyCase{"down", "\x1b[B", 0x5000},
        KeyCase{"right", "\x1b[C", 0x4D00}, KeyCase{"left", "\x1b[D", 0x4B00},
        KeyCase{"home (xterm)", "\x1b[H", 0x4700}, KeyCase{"end (xterm)", "\x1b[F", 0x4F00},
        KeyCase{"up (application mode)", "\x1bOA", 0x4800},
        KeyCase{"home (vt220)", "\x1b[1~", 0x4700}, KeyCase{"insert", "\x1b[2~", 0x5200},
        KeyCase{"delete", "\x1b[3~", 0x5300}, KeyCase{"end (vt220)", "\x1b[4~", 0x4F00},
        KeyCase{"page up", "\x1b[5~", 0x4900}, KeyCase{"page down", "\x1b[6~", 0x5100},
        KeyCase{"home (rxvt)", "\x1b[7~", 0x4700}, KeyCase{"end (rxvt)", "\x1b[8~", 0x4F00},
        KeyCase{"f1 (ss3)", "\x1bOP", 0x3B00}, KeyCase{"f4 (ss3)", "\x1bOS", 0x3E00},
        KeyCase{"f1 (vt220)", "\x1b[11~", 0x3B00}, KeyCase{"f5", "\x1b[15~", 0x3F00},
        KeyCase{"f6", "\x1b[17~", 0x4000}, KeyCase{"f10", "\x1b[21~", 0x4400},
        KeyCase{"f11", "\x1b[23~", 0x8500}, KeyCase{"f12", "\x1b[24~", 0x8600},
        KeyCase{"f1 (linux console)", "\x1b[[A", 0x3B00}, KeyCase{"f5 (linux console)", "\x1b[[E", 0x3F00},
        KeyCase{"ctrl+left", "\x1b[1;5D", 0x7300}, KeyCase{"ctrl+right", "\x1b[1;5C", 0x7400},
        KeyCase{"alt+up", "\x1b[1;3A", 0x9800}, KeyCase{"shift+up is up", "\x1b[1;2A", 0x4800},
        KeyCase{"ctrl+page up", "\x1b[5;5~", 0x8400}, KeyCase{"shift+f1 (xterm)", "\x1b[1;2P", 0x5400},
        KeyCase{"ctrl+f5", "\x1b[15;5~", 0x6200}, KeyCase{"alt+f12", "\x1b[24;3~", 0x8C00},
        KeyCase{"shift+tab", "\x1b[Z", 0x0F00}, KeyCase{"keypad enter", "\x1bOM", 0x1C0D},
        KeyCase{"keypad 5 (application)", "\x1bOu", 0x0635},
        KeyCase{"alt+x (meta prefix)", "\x1bx", 0x2D00}, KeyCase{"alt+1", "\x1b" "1", 0x7800},
        KeyCase{"utf-8 e acute", "\xc3\xa9", 0x0082}, KeyCase{"utf-8 pound", "\xc2\xa3", 0x009C}),
                         [](const auto& info) { return case_name(info.param.what); });

TEST(TerminalKeys, LoneEscapeWaitsForMoreUntilThePauseIsOver) {
  // The same byte begins every escape sequence, so alone it cannot yet be told from the start of
  // an arrow key.
  EXPECT_EQ(decode("\x1b").status, KeyDecodeStatus::NEED_MORE);
  KeyDecode d = decode("\x1b", true);
  ASSERT_EQ(d.status, KeyDecodeStatus::KEY);
  EXPECT_EQ(d.code, 0x011B);
  EXPECT_EQ(d.length, 1u);
}

TEST(TerminalKeys, SequencesCutShortWaitAndTurnIntoEscapeAfterThePause) {
  // Each of these could still become a known key; "\x1b[24", for one, needs only "~" to be F12.
  for (const char* partial : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b[24"}) {
    EXPECT_EQ(decode(partial).status, KeyDecodeStatus::NEED_MORE) << partial;
    KeyDecode d = decode(partial, true);
    ASSERT_EQ(d.status, KeyDecodeStatus::KEY) << partial;
    EXPECT_EQ(d.code, 0x011B) << partial;
    EXPECT_EQ(d.length, 1u) << partial;  // the rest is typing of its own
  }
}

TEST(TerminalKeys, TwoEscapesAreTwoEscapeKeys) {
  // No timeout is needed here, as the second escape settles the first. A length of 1 leaves that
  // second byte for the next call.
  KeyDecode d = decode("\x1b\x1b");
  ASSERT_EQ(d.status, KeyDecodeStatus::KEY);
  EXPECT_EQ(d.code, 0x011B);
  EXPECT_EQ(d.length, 1u);
}

TEST(TerminalKeys, ReportsAndUnknownSequencesAreSkippedWhole) {
  struct Case {
    std::string bytes;
    size_t length;
  };
  const Case cases[] = {
      {"\x1b[I", 3},          // focus in
      {"\x1b[<0;10;5M", 10},  // mouse report
      {"\x1b[?1;2c", 7},      // device attributes
      {"\x1b[99~", 5},        // no such key
      {"\x1b[[Z", 4},
      {"\x1bOz", 3},
  };
  for (const Case& c : cases) {
    // The trailing "a" proves that skipping stops at the end of the sequence: for "\x1b[99~a" the
    // length must be 5, or the key typed next would be lost.
    KeyDecode d = decode(c.bytes + "a");
    EXPECT_EQ(d.status, KeyDecodeStatus::IGNORED) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
}

TEST(TerminalKeys, RunawaySequenceIsDroppedInsteadOfWaitedFor) {
  // There are 42 bytes and no final byte. Asking for more without a limit would hold back every
  // later key.
  std::string junk = "\x1b[" + std::string(40, '1');
  KeyDecode d = decode(junk);
  EXPECT_EQ(d.status, KeyDecodeStatus::IGNORED);
  // The exact cut-off is left open; only progress beyond the two-byte introducer is required.
  EXPECT_GT(d.length, 2u);
}

TEST(TerminalKeys, Utf8WaitsForItsLastByteAndSkipsWhatCodePage437Lacks) {
  // 0xC3 announces two bytes and 0xE2 three, so both inputs lack exactly one.
  EXPECT_EQ(decode("\xc3").status, KeyDecodeStatus::NEED_MORE);
  EXPECT_EQ(decode("\xe2\x82").status, KeyDecodeStatus::NEED_MORE);
  KeyDecode euro = decode("\xe2\x82\xac");  // no euro sign in code page 437
  EXPECT_EQ(euro.status, KeyDecodeStatus::IGNORED);
  EXPECT_EQ(euro.length, 3u);
  // An "a" cannot continue the character, so only the lead byte is dropped and the letter remains
  // to be decoded. The literal is split because "a" is also a hex digit.
  KeyDecode broken = decode("\xc3" "a");
  EXPECT_EQ(broken.status, KeyDecodeStatus::IGNORED);
  EXPECT_EQ(broken.length, 1u);
  // 0xFF occurs nowhere in UTF-8, so waiting for more bytes would be pointless.
  EXPECT_EQ(decode("\xff").status, KeyDecodeStatus::IGNORED);
}

TEST(TerminalKeys, DecodesOneKeyAtATimeFromARun) {
  std::string run = "\x1b[Aq\x1b[6~";
  const uint16_t expected[] = {0x4800, 0x1071, 0x5100};
  size_t at = 0;
  // The offsets go 0, 3, 4 and end at 8: three bytes for up, one for "q" and four for page down.
  for (uint16_t code : expected) {
    KeyDecode d = decode(run.substr(at));
    ASSERT_EQ(d.status, KeyDecodeStatus::KEY);
    EXPECT_EQ(d.code, code);
    at += d.length;
  }
  EXPECT_EQ(at, run.size());
}

}  // namespace
