// The BIOS codes of keys, alone or held with Shift, Ctrl or Alt, typed as characters or named.
#include <gtest/gtest.h>

#include "frontends/bios_key_table.h"

namespace {

// Compares the key lookups with expected BIOS codes, 16-bit words with the character in the low
// byte and, in the high byte, the scan code or a number that stands for key and modifier together.
// The larger tests walk a table, and a failed row does not stop the loop, so the message has to
// say which row it was. The tests share no state and can run in any order.
struct ExtendedCase {
  ExtendedKey key;
  uint8_t modifiers;
  uint16_t code;
};

TEST(BiosKeyTable, ExtendedKeysWithModifiers) {
  // F1 to F10 count up from one base per modifier: F10 is 0x3B + 9 = 0x44 alone and 0x68 + 9 =
  // 0x71 with Alt. F11 and F12 do not continue that run but start at 0x85, two codes per modifier,
  // so F12 with Ctrl is 0x8A.
  const ExtendedCase cases[] = {
      {ExtendedKey::UP, 0, 0x4800},         {ExtendedKey::UP, MOD_CTRL, 0x8D00},
      {ExtendedKey::LEFT, MOD_CTRL, 0x7300}, {ExtendedKey::RIGHT, MOD_CTRL, 0x7400},
      {ExtendedKey::HOME, MOD_CTRL, 0x7700}, {ExtendedKey::END, MOD_CTRL, 0x7500},
      {ExtendedKey::PAGE_UP, MOD_CTRL, 0x8400}, {ExtendedKey::PAGE_DOWN, MOD_CTRL, 0x7600},
      {ExtendedKey::DELETE, MOD_ALT, 0xA300}, {ExtendedKey::INSERT, MOD_SHIFT, 0x5200},
      {ExtendedKey::F1, 0, 0x3B00},          {ExtendedKey::F1, MOD_SHIFT, 0x5400},
      {ExtendedKey::F1, MOD_CTRL, 0x5E00},   {ExtendedKey::F1, MOD_ALT, 0x6800},
      {ExtendedKey::F10, 0, 0x4400},         {ExtendedKey::F10, MOD_ALT, 0x7100},
      {ExtendedKey::F11, 0, 0x8500},         {ExtendedKey::F12, MOD_SHIFT, 0x8800},
      {ExtendedKey::F12, MOD_CTRL, 0x8A00},  {ExtendedKey::F12, MOD_ALT, 0x8C00},
      // Ctrl wins over Alt and Shift.
      {ExtendedKey::F2, MOD_CTRL | MOD_ALT | MOD_SHIFT, 0x5F00},
      {ExtendedKey::CENTER, MOD_ALT, 0x0000},
  };
  for (const ExtendedCase& c : cases) {
    EXPECT_EQ(extended_key_code(c.key, c.modifiers), c.code)
        << "key " << int(c.key) << " modifiers " << int(c.modifiers);
  }
}

struct MainCase {
  uint8_t scan;
  uint8_t modifiers;
  uint16_t code;
};

TEST(BiosKeyTable, TypewriterBlockInUsLayout) {
  // Shift and Ctrl change the low byte where the press has a code: scan 0x2E gives 0x63, 0x43 or
  // 0x03. Alt clears it for letters, but moves scan 0x02 to 0x7800 and leaves the space its 0x20.
  const MainCase cases[] = {
      {0x2E, 0, 0x2E63},        {0x2E, MOD_SHIFT, 0x2E43}, {0x2E, MOD_CTRL, 0x2E03},
      {0x2D, MOD_ALT, 0x2D00},  {0x02, MOD_SHIFT, 0x0221}, {0x02, MOD_ALT, 0x7800},
      {0x02, MOD_CTRL, 0x0000}, {0x03, MOD_CTRL, 0x0300}, {0x0C, MOD_SHIFT, 0x0C5F},
      {0x01, 0, 0x011B},        {0x01, MOD_ALT, 0x0100},   {0x0E, MOD_CTRL, 0x0E7F},
      {0x0F, MOD_SHIFT, 0x0F00}, {0x1C, MOD_CTRL, 0x1C0A}, {0x39, MOD_ALT, 0x3920},
      {0x28, MOD_SHIFT, 0x2822}, {0x35, 0, 0x352F},        {0x1D, 0, 0x0000},
      {0x00, 0, 0x0000},        {0x3A, 0, 0x0000},
  };
  for (const MainCase& c : cases) {
    EXPECT_EQ(main_block_code(c.scan, c.modifiers), c.code)
        << "scan " << int(c.scan) << " modifiers " << int(c.modifiers);
  }
}

TEST(BiosKeyTable, AltWithTypedCharacters) {
  EXPECT_EQ(alt_code_for_ascii('x'), 0x2D00);
  EXPECT_EQ(alt_code_for_ascii('X'), 0x2D00);
  // The top row counts on from 0x78 for '1': '0' is the tenth key, 0x78 + 9 = 0x81.
  EXPECT_EQ(alt_code_for_ascii('0'), 0x8100);
  EXPECT_EQ(alt_code_for_ascii('='), 0x8300);
  // Not folded back to the key of '1', unlike 'X', which counts as 'x'.
  EXPECT_EQ(alt_code_for_ascii('!'), 0x0000);
}

TEST(BiosKeyTable, TypedControlBytes) {
  EXPECT_EQ(code_for_typed_byte(0x00), 0x0300);
  EXPECT_EQ(code_for_typed_byte(0x03), 0x2E03);
  EXPECT_EQ(code_for_typed_byte(0x0D), 0x1C0D);
  // Kept apart from Enter as Ctrl+Enter, whereas bios_code_for_ascii turns a line feed into
  // 0x1C0D.
  EXPECT_EQ(code_for_typed_byte(0x0A), 0x1C0A);
  EXPECT_EQ(code_for_typed_byte(0x1B), 0x011B);
  EXPECT_EQ(code_for_typed_byte(0x1F), 0x0C1F);
  EXPECT_EQ(code_for_typed_byte(0x7F), 0x0E08);
}

struct TypedCase {
  uint8_t ch;
  uint16_t code;
};

TEST(BiosKeyTable, TypedAsciiCharacters) {
  // A shifted character keeps its key's high byte, as '1' and '!' share 0x02. Zero gives no code
  // here, though code_for_typed_byte makes it 0x0300.
  const TypedCase cases[] = {
      {'a', 0x1E61},  {'A', 0x1E41},  {'1', 0x0231},  {'!', 0x0221},  {'*', 0x092A},
      {'=', 0x0D3D},  {'+', 0x0D2B},  {'[', 0x1A5B},  {'}', 0x1B7D},  {'`', 0x2960},
      {'~', 0x297E},  {'\\', 0x2B5C}, {'|', 0x2B7C},  {'?', 0x353F},  {' ', 0x3920},
      {'\r', 0x1C0D}, {'\n', 0x1C0D}, {0x1B, 0x011B}, {'\t', 0x0F09}, {0x08, 0x0E08},
      {0x7F, 0x0E08}, {0x01, 0x1E01}, {0x1A, 0x2C1A}, {0x00, 0x0000}, {0x80, 0x0000},
      {0x1C, 0x0000},
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(bios_code_for_ascii(c.ch), c.code) << "character " << int(c.ch);
  }
}

// The expected return value is separate from the code because ctrl-break is a known name whose
// code is 0x0000.
struct NamedCase {
  const char* name;
  bool known;
  uint16_t code;
};

TEST(BiosKeyTable, KeysByName) {
  const NamedCase cases[] = {
      {"space", true, 0x3920},      {"ENTER", true, 0x1C0D},  {"esc", true, 0x011B},
      {"Escape", true, 0x011B},     {"tab", true, 0x0F09},    {"backspace", true, 0x0E08},
      {"up", true, 0x4800},         {"down", true, 0x5000},   {"left", true, 0x4B00},
      {"right", true, 0x4D00},      {"home", true, 0x4700},   {"end", true, 0x4F00},
      {"pgup", true, 0x4900},       {"pgdn", true, 0x5100},   {"ins", true, 0x5200},
      {"del", true, 0x5300},        {"f1", true, 0x3B00},     {"f10", true, 0x4400},
      {"f11", true, 0x8500},        {"F12", true, 0x8600},    {"ctrl-c", true, 0x2E03},
      {"ctrl-break", true, 0x0000}, {"x", true, 0x2D78},      {"?", true, 0x353F},
      {"", false, 0},               {"xy", false, 0},         {"f13", false, 0},
      {"center", false, 0},
  };
  for (const NamedCase& c : cases) {
    // No row expects this value, so a call that returns true without storing a code fails even for
    // ctrl-break.
    uint16_t code = 0xFFFF;
    EXPECT_EQ(bios_code_for_name(c.name, &code), c.known) << "'" << c.name << "'";
    if (c.known) {
      EXPECT_EQ(code, c.code) << "'" << c.name << "'";
    }
  }
}

}  // namespace
