#include "frontends/terminal_keys.h"

#include "base/cp437.h"
#include "frontends/bios_key_table.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 32;  // anything longer is junk, dropped

KeyDecode key(size_t length, uint16_t code) { return {KeyDecodeStatus::KEY, length, code}; }
KeyDecode ignored(size_t length) { return {KeyDecodeStatus::IGNORED, length, 0}; }
KeyDecode need_more() { return {KeyDecodeStatus::NEED_MORE, 0, 0}; }

KeyDecode extended(size_t length, ExtendedKey k, uint8_t modifiers) {
  uint16_t code = extended_key_code(k, modifiers);
  return code == 0 ? ignored(length) : key(length, code);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl); 8 (Meta) counts as Alt.
uint8_t modifiers_from_parameter(int p) {
  if (p < 2) return 0;
  int bits = p - 1;
  uint8_t m = 0;
  if ((bits & 1) != 0) m |= MOD_SHIFT;
  if ((bits & (2 | 8)) != 0) m |= MOD_ALT;
  if ((bits & 4) != 0) m |= MOD_CTRL;
  return m;
}

bool letter_key(uint8_t final, ExtendedKey* out) {
  switch (final) {
    case 'A': *out = ExtendedKey::UP; return true;
    case 'B': *out = ExtendedKey::DOWN; return true;
    case 'C': *out = ExtendedKey::RIGHT; return true;
    case 'D': *out = ExtendedKey::LEFT; return true;
    case 'E': *out = ExtendedKey::CENTER; return true;
    case 'H': *out = ExtendedKey::HOME; return true;
    case 'F': *out = ExtendedKey::END; return true;
    case 'P': *out = ExtendedKey::F1; return true;
    case 'Q': *out = ExtendedKey::F2; return true;
    case 'R': *out = ExtendedKey::F3; return true;
    case 'S': *out = ExtendedKey::F4; return true;
    default: return false;
  }
}

// The number of a VT220 "CSI n ~" key.
bool tilde_key(int n, ExtendedKey* out) {
  switch (n) {
    case 1: case 7: *out = ExtendedKey::HOME; return true;
    case 2: *out = ExtendedKey::INSERT; return true;
    case 3: *out = ExtendedKey::DELETE; return true;
    case 4: case 8: *out = ExtendedKey::END; return true;
    case 5: *out = ExtendedKey::PAGE_UP; return true;
    case 6: *out = ExtendedKey::PAGE_DOWN; return true;
    case 11: *out = ExtendedKey::F1; return true;
    case 12: *out = ExtendedKey::F2; return true;
    case 13: *out = ExtendedKey::F3; return true;
    case 14: *out = ExtendedKey::F4; return true;
    case 15: *out = ExtendedKey::F5; return true;
    case 17: *out = ExtendedKey::F6; return true;
    case 18: *out = ExtendedKey::F7; return true;
    case 19: *out = ExtendedKey::F8; return true;
    case 20: *out = ExtendedKey::F9; return true;
    case 21: *out = ExtendedKey::F10; return true;
    case 23: *out = ExtendedKey::F11; return true;
    case 24: *out = ExtendedKey::F12; return true;
    default: return false;
  }
}

struct CsiParameters {
  int values[4];
  int count;
  bool private_marker;  // '<', '=', '>' or '?' in front: a report, never a key
};

// Bytes after "ESC [" up to the final byte (40h..7Eh).
KeyDecode decode_csi(const uint8_t* bytes, size_t size) {
  // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
  if (size >= 3 && bytes[2] == '[') {
    if (size < 4) return need_more();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      return extended(4, static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::F1) + bytes[3] - 'A'), 0);
    }
    return ignored(4);
  }
  CsiParameters p{};
  size_t i = 2;
  for (; i < size && i < LONGEST_SEQUENCE; ++i) {
    uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      if (p.count == 0) p.count = 1;
      int& v = p.values[p.count - 1];
      if (v < 10000) v = v * 10 + (b - '0');
    } else if (b == ';' || b == ':') {
      if (p.count == 0) p.count = 1;
      if (p.count < 4) p.values[p.count++] = 0;
    } else if (b >= 0x3C && b <= 0x3F) {
      p.private_marker = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      break;
    } else if (b < 0x20 || b > 0x7E) {
      return ignored(i);  // broken sequence: drop what came before this byte
    }
  }
  if (i >= LONGEST_SEQUENCE) return ignored(i);
  if (i >= size) return need_more();
  size_t length = i + 1;
  uint8_t final = bytes[i];
  if (p.private_marker) return ignored(length);
  uint8_t modifiers = modifiers_from_parameter(p.count >= 2 ? p.values[1] : 0);
  ExtendedKey k;
  if (final == '~') {
    if (p.count >= 1 && tilde_key(p.values[0], &k)) return extended(length, k, modifiers);
    return ignored(length);
  }
  if (final == 'Z') return key(length, 0x0F00);  // Shift+Tab
  if (letter_key(final, &k)) return extended(length, k, modifiers);
  return ignored(length);
}

// "ESC O x": application cursor keys, F1..F4 and the application keypad.
KeyDecode decode_ss3(const uint8_t* bytes, size_t size) {
  if (size < 3) return need_more();
  uint8_t final = bytes[2];
  ExtendedKey k;
  if (letter_key(final, &k)) return extended(3, k, 0);
  if (final == 'M') return key(3, KEY_ENTER);
  static const char KEYPAD[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final >= 'j' && final <= 'y') return key(3, bios_code_for_ascii(static_cast<uint8_t>(KEYPAD[final - 'j'])));
  return ignored(3);
}

size_t utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

KeyDecode decode_utf8(const uint8_t* bytes, size_t size) {
  size_t length = utf8_length(bytes[0]);
  if (length == 0) return ignored(1);
  if (size < length) return need_more();
  char32_t c = bytes[0] & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return ignored(i);
    c = (c << 6) | (bytes[i] & 0x3F);
  }
  uint8_t ch;
  // A character without a key of its own on the US keyboard comes with scan code 0, the way
  // the BIOS stores a character typed as Alt plus its number.
  if (cp437_from_unicode(c, &ch) && ch >= 0x80) return key(length, ch);
  return ignored(length);
}

KeyDecode decode_escape(const uint8_t* bytes, size_t size, bool timed_out) {
  if (size == 1) return timed_out ? key(1, KEY_ESCAPE) : need_more();
  uint8_t second = bytes[1];
  KeyDecode d = ignored(0);
  if (second == '[') {
    d = decode_csi(bytes, size);
  } else if (second == 'O') {
    d = decode_ss3(bytes, size);
  } else if (second == ESC) {
    return key(1, KEY_ESCAPE);
  } else {
    // Meta (ESC prefix) with a character: Alt and that key.
    uint16_t code = alt_code_for_ascii(second);
    if (code != 0) return key(2, code);
    return key(1, KEY_ESCAPE);
  }
  // A sequence cut short by a pause was an Escape key followed by typing.
  if (d.status == KeyDecodeStatus::NEED_MORE && timed_out) return key(1, KEY_ESCAPE);
  return d;
}

}  // namespace

KeyDecode decode_terminal_key(const uint8_t* bytes, size_t size, bool timed_out) {
  if (size == 0) return need_more();
  uint8_t b = bytes[0];
  if (b == ESC) return decode_escape(bytes, size, timed_out);
  if (b >= 0x80) return decode_utf8(bytes, size);
  uint16_t code = code_for_typed_byte(b);
  return code == 0 ? ignored(1) : key(1, code);
}
