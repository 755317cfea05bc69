/*
 * Turns keys, characters, key names and terminal bytes into 16-bit BIOS key codes, with the scan
 * code in the high byte and the character in the low byte. Two constant tables supply the codes,
 * one for the grey and function keys and one for the typewriter block. Lookups by character search
 * the typewriter table, and names lead to a row of either table or to a character. A code of 0
 * means that there is no such key.
 */
#include "frontends/bios_key_table.h"

#include <strings.h>

namespace {

// Plain, Shift, Ctrl, Alt; scan codes only, the character is always 0.
struct ExtendedRow {
  uint8_t plain, shifted, ctrl, alt;
};

// Indexed by the value of ExtendedKey, so rows must stay in the order of that enum. A 0x00 entry
// makes the whole code 0, as for Alt with keypad 5.
const ExtendedRow EXTENDED[] = {
    {0x48, 0x48, 0x8D, 0x98},  // up
    {0x50, 0x50, 0x91, 0xA0},  // down
    {0x4B, 0x4B, 0x73, 0x9B},  // left
    {0x4D, 0x4D, 0x74, 0x9D},  // right
    {0x47, 0x47, 0x77, 0x97},  // home
    {0x4F, 0x4F, 0x75, 0x9F},  // end
    {0x49, 0x49, 0x84, 0x99},  // page up
    {0x51, 0x51, 0x76, 0xA1},  // page down
    {0x52, 0x52, 0x92, 0xA2},  // insert
    {0x53, 0x53, 0x93, 0xA3},  // delete
    {0x4C, 0x4C, 0x8F, 0x00},  // keypad 5 without Num Lock
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// The typewriter block in US layout, indexed by scan code. Ctrl and Alt are whole codes
// (0 = nothing); letters get theirs from the letter.
struct MainRow {
  // 0 here marks a scan code that gives no key code at all, such as Ctrl or Shift themselves.
  char plain;
  // 0 here still gives a code: Shift+Tab comes out as 0x0F00.
  char shifted;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr int MAIN_FIRST = 0x01;
constexpr int MAIN_LAST = 0x39;

// The row number is the scan code, which is why row 0 and the modifier keys have blank rows.
// Leaving one out would shift all later keys by one.
const MainRow MAIN[MAIN_LAST + 1] = {
    {0, 0, 0, 0},
    {0x1B, 0x1B, 0x011B, 0x0100},  // 01 escape
    {'1', '!', 0, 0x7800},         {'2', '@', 0x0300, 0x7900}, {'3', '#', 0, 0x7A00},
    {'4', '$', 0, 0x7B00},         {'5', '%', 0, 0x7C00},      {'6', '^', 0x071E, 0x7D00},
    {'7', '&', 0, 0x7E00},         {'8', '*', 0, 0x7F00},      {'9', '(', 0, 0x8000},
    {'0', ')', 0, 0x8100},         {'-', '_', 0x0C1F, 0x8200}, {'=', '+', 0, 0x8300},
    {0x08, 0x08, 0x0E7F, 0x0E00},  // 0E backspace
    {0x09, 0, 0x9400, 0xA500},     // 0F tab (Shift+Tab has character 0)
    {'q', 'Q', 0, 0}, {'w', 'W', 0, 0}, {'e', 'E', 0, 0}, {'r', 'R', 0, 0}, {'t', 'T', 0, 0},
    {'y', 'Y', 0, 0}, {'u', 'U', 0, 0}, {'i', 'I', 0, 0}, {'o', 'O', 0, 0}, {'p', 'P', 0, 0},
    {'[', '{', 0x1A1B, 0x1A00},    {']', '}', 0x1B1D, 0x1B00},
    {0x0D, 0x0D, 0x1C0A, 0x1C00},  // 1C enter
    {0, 0, 0, 0},                  // 1D ctrl
    {'a', 'A', 0, 0}, {'s', 'S', 0, 0}, {'d', 'D', 0, 0}, {'f', 'F', 0, 0}, {'g', 'G', 0, 0},
    {'h', 'H', 0, 0}, {'j', 'J', 0, 0}, {'k', 'K', 0, 0}, {'l', 'L', 0, 0},
    {';', ':', 0, 0x2700},         {'\'', '"', 0, 0x2800},     {'`', '~', 0, 0x2900},
    {0, 0, 0, 0},                  // 2A left shift
    {'\\', '|', 0x2B1C, 0x2B00},
    {'z', 'Z', 0, 0}, {'x', 'X', 0, 0}, {'c', 'C', 0, 0}, {'v', 'V', 0, 0}, {'b', 'B', 0, 0},
    {'n', 'N', 0, 0}, {'m', 'M', 0, 0},
    {',', '<', 0, 0x3300},         {'.', '>', 0, 0x3400},      {'/', '?', 0, 0x3500},
    {0, 0, 0, 0},                  // 36 right shift
    {'*', '*', 0x9600, 0x3700},    // 37 keypad *
    {0, 0, 0, 0},                  // 38 alt
    {' ', ' ', 0x3920, 0x3920},    // 39 space
};

// Keys by name, for key scripts: the grey and function keys by their row of EXTENDED, the named
// keys of the typewriter block by their scan code in MAIN.
struct KeyName {
  const char* name;
  bool extended;
  uint8_t index;
};

constexpr uint8_t key_index(ExtendedKey key) { return static_cast<uint8_t>(key); }

// Compared without regard to case. Keys that type a visible character need no entry, because a
// name of one character is looked up as that character.
const KeyName NAMES[] = {
    {"space", false, 0x39},
    {"enter", false, 0x1C},
    {"esc", false, 0x01},
    {"escape", false, 0x01},
    {"tab", false, 0x0F},
    {"backspace", false, 0x0E},
    {"up", true, key_index(ExtendedKey::UP)},
    {"down", true, key_index(ExtendedKey::DOWN)},
    {"left", true, key_index(ExtendedKey::LEFT)},
    {"right", true, key_index(ExtendedKey::RIGHT)},
    {"home", true, key_index(ExtendedKey::HOME)},
    {"end", true, key_index(ExtendedKey::END)},
    {"pgup", true, key_index(ExtendedKey::PAGE_UP)},
    {"pgdn", true, key_index(ExtendedKey::PAGE_DOWN)},
    {"ins", true, key_index(ExtendedKey::INSERT)},
    {"del", true, key_index(ExtendedKey::DELETE)},
    {"f1", true, key_index(ExtendedKey::F1)},
    {"f2", true, key_index(ExtendedKey::F2)},
    {"f3", true, key_index(ExtendedKey::F3)},
    {"f4", true, key_index(ExtendedKey::F4)},
    {"f5", true, key_index(ExtendedKey::F5)},
    {"f6", true, key_index(ExtendedKey::F6)},
    {"f7", true, key_index(ExtendedKey::F7)},
    {"f8", true, key_index(ExtendedKey::F8)},
    {"f9", true, key_index(ExtendedKey::F9)},
    {"f10", true, key_index(ExtendedKey::F10)},
    {"f11", true, key_index(ExtendedKey::F11)},
    {"f12", true, key_index(ExtendedKey::F12)},
};

// Lower case is enough, as it is asked about the `plain` column, where letters are lower case.
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Scan code 0x1E with 'a' (0x61) gives 0x1E61.
uint16_t with_scan(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>((scan << 8) | ch); }

}  // namespace

uint16_t extended_key_code(ExtendedKey key, uint8_t modifiers) {
  const ExtendedRow& row = EXTENDED[static_cast<int>(key)];
  uint8_t scan = row.plain;
  // With several modifiers held, Ctrl wins over Alt and Alt over Shift; main_block_code keeps the
  // same order. Ctrl+Up gives 0x8D00.
  if ((modifiers & MOD_CTRL) != 0) {
    scan = row.ctrl;
  } else if ((modifiers & MOD_ALT) != 0) {
    scan = row.alt;
  } else if ((modifiers & MOD_SHIFT) != 0) {
    scan = row.shifted;
  }
  return with_scan(scan, 0);
}

uint16_t main_block_code(uint8_t scan, uint8_t modifiers) {
  if (scan < MAIN_FIRST || scan > MAIN_LAST) return 0;
  const MainRow& row = MAIN[scan];
  if (row.plain == 0) return 0;
  bool letter = is_letter(row.plain);
  if ((modifiers & MOD_CTRL) != 0) {
    // Letters count from 1 in the alphabet: Ctrl+C is scan code 0x2E with character 3, so 0x2E03.
    if (letter) return with_scan(scan, static_cast<uint8_t>(row.plain - 'a' + 1));
    return row.ctrl;
  }
  if ((modifiers & MOD_ALT) != 0) {
    // Alt+letter keeps the scan code and has character 0, as in 0x1E00 for Alt+A.
    if (letter) return with_scan(scan, 0);
    return row.alt;
  }
  char ch = (modifiers & MOD_SHIFT) != 0 ? row.shifted : row.plain;
  return with_scan(scan, static_cast<uint8_t>(ch));
}

// Finds the key by its unshifted character, or by either case of a letter, so 'a' and 'A' both
// give 0x1E00. Shifted signs do not count: '!' gives 0, while '*' is found on the keypad key and
// gives 0x3700.
uint16_t alt_code_for_ascii(uint8_t ch) {
  for (int scan = MAIN_FIRST; scan <= MAIN_LAST; ++scan) {
    const MainRow& row = MAIN[scan];
    // Without this a `ch` of 0 would match the blank rows.
    if (row.plain == 0) continue;
    bool lower_match = static_cast<uint8_t>(row.plain) == ch;
    bool upper_match = is_letter(row.plain) && static_cast<uint8_t>(row.shifted) == ch;
    if (lower_match || upper_match) return main_block_code(static_cast<uint8_t>(scan), MOD_ALT);
  }
  return 0;
}

uint16_t bios_code_for_ascii(uint8_t ch) {
  // Has to come before the search, or 10 would end up as Ctrl+J.
  if (ch == '\n') return KEY_ENTER;
  if (ch == 0x7F) return main_block_code(0x0E, 0);  // delete, as the backspace key sends it
  // Otherwise 0 would match the empty Shift character of Tab and return 0x0F00.
  if (ch == 0) return 0;
  // The first key whose character it is, alone or with Shift.
  for (int scan = MAIN_FIRST; scan <= MAIN_LAST; ++scan) {
    // Lower scan codes win: '*' is found as Shift+8, 0x092A, not on the keypad. Backspace, tab and
    // enter are also matched here, so 8, 9 and 13 do not reach the Ctrl+letter step below.
    const MainRow& row = MAIN[scan];
    if (static_cast<uint8_t>(row.plain) == ch || static_cast<uint8_t>(row.shifted) == ch) {
      return with_scan(static_cast<uint8_t>(scan), ch);
    }
  }
  // Ctrl+letter: the letter's scan code with the control character.
  if (ch <= 26) return with_scan(static_cast<uint8_t>(bios_code_for_ascii('a' + ch - 1) >> 8), ch);
  // Reached by 0x1C to 0x1F and by bytes above 0x7F, which no key in the table types.
  return 0;
}

// Writes `code` only when it returns true, so a caller's value survives an unknown name.
bool bios_code_for_name(const char* name, uint16_t* code) {
  for (const KeyName& key : NAMES) {
    if (strcasecmp(name, key.name) != 0) continue;
    *code = key.extended ? extended_key_code(static_cast<ExtendedKey>(key.index), 0)
                         : main_block_code(key.index, 0);
    return true;
  }
  if (strcasecmp(name, "ctrl-break") == 0) {
    *code = KEY_CTRL_BREAK;
    return true;
  }
  // The scan code comes from the plain letter 'c', and the result is 0x2E03.
  if (strcasecmp(name, "ctrl-c") == 0) {
    *code = main_block_code(static_cast<uint8_t>(bios_code_for_ascii('c') >> 8), MOD_CTRL);
    return true;
  }
  // Just names of exactly one character go on. Case matters from here: "a" gives 0x1E61 and "A"
  // gives 0x1E41.
  if (name[0] == '\0' || name[1] != '\0') return false;
  uint16_t c = bios_code_for_ascii(static_cast<uint8_t>(name[0]));
  if (c == 0) return false;
  *code = c;
  return true;
}

// Differs from bios_code_for_ascii in reading 0x0A as Ctrl+Enter instead of Enter, and in giving
// codes to 0x00 and 0x1C to 0x1F, for which that function returns 0.
uint16_t code_for_typed_byte(uint8_t ch) {
  switch (ch) {
    case 0x00: return 0x0300;  // Ctrl+2 (Ctrl+@)
    case 0x0A: return 0x1C0A;  // Ctrl+Enter
    case 0x0D: return KEY_ENTER;
    case 0x1C: return 0x2B1C;  // Ctrl+backslash
    case 0x1D: return 0x1B1D;  // Ctrl+]
    case 0x1E: return 0x071E;  // Ctrl+6 (Ctrl+^)
    case 0x1F: return 0x0C1F;  // Ctrl+- (Ctrl+_)
    case 0x7F: return 0x0E08;  // the terminal's backspace
    default: break;
  }
  // The remaining control bytes are resolved there: 0x03 becomes 0x2E03, and 0x09 becomes Tab,
  // 0x0F09.
  return bios_code_for_ascii(ch);
}
