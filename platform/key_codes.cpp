/*
 * Turns characters and key names into BIOS codes by searching two constant tables. A character's
 * scan code follows from its place in a keyboard row, while named keys have their codes written
 * out. A name of one character falls through to the character search.
 */
#include "platform/key_codes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Scan codes of the main block, unshifted and shifted, in US layout.
struct KeyRow {
  const char* plain;
  const char* shifted;
  uint8_t first_scan;
};

// Both strings of a row must list the same keys in the same order, because the position is added
// to first_scan.
const KeyRow ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

struct NamedKey {
  const char* name;
  uint16_t code;
};

const NamedKey NAMED[] = {
    {"space", 0x3920}, {"enter", 0x1C0D},     {"esc", 0x011B},   {"escape", 0x011B},
    {"tab", 0x0F09},   {"backspace", 0x0E08}, {"up", 0x4800},    {"down", 0x5000},
    {"left", 0x4B00},  {"right", 0x4D00},     {"home", 0x4700},  {"end", 0x4F00},
    {"pgup", 0x4900},  {"pgdn", 0x5100},      {"ins", 0x5200},   {"del", 0x5300},
    {"f1", 0x3B00},    {"f2", 0x3C00},        {"f3", 0x3D00},    {"f4", 0x3E00},
    {"f5", 0x3F00},    {"f6", 0x4000},        {"f7", 0x4100},    {"f8", 0x4200},
    {"f9", 0x4300},    {"f10", 0x4400},       {"f11", 0x8500},   {"f12", 0x8600},
    {"ctrl-c", 0x2E03}, {"ctrl-break", 0x0000},
};

}  // namespace

uint16_t bios_code_for_ascii(uint8_t ch) {
  if (ch == ' ') return 0x3920;
  if (ch == '\r' || ch == '\n') return 0x1C0D;
  if (ch == 0x1B) return 0x011B;
  if (ch == '\t') return 0x0F09;
  if (ch == 0x08 || ch == 0x7F) return 0x0E08;
  for (const KeyRow& row : ROWS) {
    const char* at = std::strchr(row.plain, ch);
    const char* base = row.plain;
    // strchr also finds the terminating zero, so character 0 has to be ruled out here and below.
    if (at == nullptr || ch == 0) {
      at = std::strchr(row.shifted, ch);
      base = row.shifted;
    }
    if (at != nullptr && ch != 0) {
      // In the row from 0x1E, 's' is at position 1 and gives 0x1F73; 'S' gives 0x1F53.
      return static_cast<uint16_t>(((row.first_scan + (at - base)) << 8) | ch);
    }
  }
  // Backspace, Tab, LF and CR were answered above. Byte 3 borrows scan code 0x2E from 'c' and
  // gives 0x2E03.
  if (ch >= 1 && ch <= 26) {
    // Ctrl+letter: the letter's scan code with the control character.
    uint16_t letter = bios_code_for_ascii(static_cast<uint8_t>('a' + ch - 1));
    return static_cast<uint16_t>((letter & 0xFF00) | ch);
  }
  return 0;
}

// Success is in the return value, since "ctrl-break" has the valid code 0. On failure *code is
// left untouched.
bool bios_code_for_name(const char* name, uint16_t* code) {
  for (const NamedKey& key : NAMED) {
    if (strcasecmp(name, key.name) == 0) {
      *code = key.code;
      return true;
    }
  }
  if (name[0] != '\0' && name[1] == '\0') {
    uint16_t c = bios_code_for_ascii(static_cast<uint8_t>(name[0]));
    if (c == 0) return false;
    *code = c;
    return true;
  }
  return false;
}
