/*
 * Translates SDL key positions and modifier states into BIOS key codes, 16 bits with the scan code
 * in the high byte and the character in the low one. bios_key_for_sdl tries Ctrl+Break, the
 * typewriter block, the grey and function keys, the keypad's digits and then its other keys, and
 * the first match decides. window_hot_key is a separate question that the window asks beforehand,
 * so that its own keys do not get as far as the translation. Nothing here keeps state between
 * presses.
 */
#include "frontends/window_keys.h"

#include "frontends/bios_key_table.h"

namespace {

// Scan codes of the letters a..z.
const uint8_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

BiosKey none() { return {false, 0}; }
// A code of 0 stands for no key, so a table lookup that yields 0 for some modifier combination
// becomes an invalid key without a check at each caller.
BiosKey key(uint16_t code) { return {code != 0, code}; }

// SDL's masks cover the left and right keys together, so either one sets the bit.
uint8_t modifier_bits(uint16_t m) {
  uint8_t bits = 0;
  if ((m & KMOD_SHIFT) != 0) bits |= MOD_SHIFT;
  if ((m & KMOD_ALT) != 0) bits |= MOD_ALT;
  if ((m & KMOD_CTRL) != 0) bits |= MOD_CTRL;
  return bits;
}

// The typewriter block's scan code for an SDL key position; 0 when it is not on that block.
uint8_t main_block_scan(SDL_Scancode s) {
  // Relies on SDL numbering A to Z in sequence: D is index 3 and gives 0x20.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return LETTER_SCANS[s - SDL_SCANCODE_A];
  // SDL puts 0 after 9, as the PC's scan codes do, so 1 gives 0x02, 9 gives 0x0A and 0 gives 0x0B.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    // The extra keys of international keyboards share the backslash's scan code.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    // The keypad's asterisk is translated with this block, so it does not appear in the keypad
    // functions below.
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_SPACE: return 0x39;
    default: return 0;
  }
}

// Leaves *out unset when it gives false; the caller may read it only after true.
bool grey_key(SDL_Scancode s, ExtendedKey* out) {
  switch (s) {
    case SDL_SCANCODE_UP: *out = ExtendedKey::UP; return true;
    case SDL_SCANCODE_DOWN: *out = ExtendedKey::DOWN; return true;
    case SDL_SCANCODE_LEFT: *out = ExtendedKey::LEFT; return true;
    case SDL_SCANCODE_RIGHT: *out = ExtendedKey::RIGHT; return true;
    case SDL_SCANCODE_HOME: *out = ExtendedKey::HOME; return true;
    case SDL_SCANCODE_END: *out = ExtendedKey::END; return true;
    case SDL_SCANCODE_PAGEUP: *out = ExtendedKey::PAGE_UP; return true;
    case SDL_SCANCODE_PAGEDOWN: *out = ExtendedKey::PAGE_DOWN; return true;
    case SDL_SCANCODE_INSERT: *out = ExtendedKey::INSERT; return true;
    case SDL_SCANCODE_DELETE: *out = ExtendedKey::DELETE; return true;
    default: break;
  }
  // Needs F1 to F12 to be consecutive in both enumerations: F5 is four past F1 on each side.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) {
    *out = static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::F1) + (s - SDL_SCANCODE_F1));
    return true;
  }
  return false;
}

struct KeypadKey {
  SDL_Scancode scancode;
  ExtendedKey without_num_lock;
  char digit;
};

const KeypadKey KEYPAD[] = {
    {SDL_SCANCODE_KP_7, ExtendedKey::HOME, '7'},      {SDL_SCANCODE_KP_8, ExtendedKey::UP, '8'},
    {SDL_SCANCODE_KP_9, ExtendedKey::PAGE_UP, '9'},   {SDL_SCANCODE_KP_4, ExtendedKey::LEFT, '4'},
    {SDL_SCANCODE_KP_5, ExtendedKey::CENTER, '5'},    {SDL_SCANCODE_KP_6, ExtendedKey::RIGHT, '6'},
    {SDL_SCANCODE_KP_1, ExtendedKey::END, '1'},       {SDL_SCANCODE_KP_2, ExtendedKey::DOWN, '2'},
    {SDL_SCANCODE_KP_3, ExtendedKey::PAGE_DOWN, '3'}, {SDL_SCANCODE_KP_0, ExtendedKey::INSERT, '0'},
    {SDL_SCANCODE_KP_PERIOD, ExtendedKey::DELETE, '.'},
};

// The keypad's digits (Num Lock on, or off with Shift) keep their own scan codes.
BiosKey keypad_key(const KeypadKey& k, uint16_t m) {
  uint8_t bits = modifier_bits(m);
  bool num_lock = (m & KMOD_NUM) != 0;
  bool shift = (bits & MOD_SHIFT) != 0;
  // Shift reverses Num Lock, so exactly one of the two gives digits; with Ctrl or Alt held the key
  // is never a digit.
  if ((bits & (MOD_CTRL | MOD_ALT)) == 0 && num_lock != shift) {
    // Only the scan code is kept and the digit becomes the character: if Home's code is 0x4700,
    // keypad 7 gives 0x4737.
    uint16_t scan = extended_key_code(k.without_num_lock, 0) & 0xFF00;
    return key(static_cast<uint16_t>(scan | static_cast<uint8_t>(k.digit)));
  }
  if ((bits & MOD_ALT) != 0 && k.without_num_lock == ExtendedKey::CENTER) return none();
  // Shift is left out, since here it has at most chosen between digit and cursor key and must not
  // alter the cursor key's code.
  return key(extended_key_code(k.without_num_lock, static_cast<uint8_t>(bits & ~MOD_SHIFT)));
}

// Ctrl wins when Ctrl and Alt are both held, and Shift makes no difference. A key that is not
// listed, such as a modifier alone, ends up here and gives none.
BiosKey other_keypad_key(SDL_Scancode s, uint8_t bits) {
  bool ctrl = (bits & MOD_CTRL) != 0;
  bool alt = (bits & MOD_ALT) != 0;
  switch (s) {
    case SDL_SCANCODE_KP_MINUS: return key(ctrl ? 0x8E00 : alt ? 0x4A00 : 0x4A2D);
    case SDL_SCANCODE_KP_PLUS: return key(ctrl ? 0x9000 : alt ? 0x4E00 : 0x4E2B);
    case SDL_SCANCODE_KP_DIVIDE: return key(ctrl ? 0x9500 : alt ? 0xA400 : 0x352F);
    case SDL_SCANCODE_KP_ENTER: return key(ctrl ? 0x1C0A : alt ? 0xA600 : KEY_ENTER);
    default: return none();
  }
}

}  // namespace

WindowHotKey window_hot_key(SDL_Scancode scancode, uint16_t modifiers) {
  bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (modifiers & KMOD_ALT) != 0) return WindowHotKey::TOGGLE_FULLSCREEN;
  bool ctrl_f5 = scancode == SDL_SCANCODE_F5 && (modifiers & KMOD_CTRL) != 0;
  if (scancode == SDL_SCANCODE_PRINTSCREEN || scancode == SDL_SCANCODE_SYSREQ || ctrl_f5) {
    return WindowHotKey::SCREENSHOT;
  }
  return WindowHotKey::NONE;
}

BiosKey bios_key_for_sdl(SDL_Scancode scancode, uint16_t modifiers) {
  uint8_t bits = modifier_bits(modifiers);
  // Ctrl+Break, wherever the keyboard puts Break.
  if ((scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK ||
       scancode == SDL_SCANCODE_CANCEL) && (bits & MOD_CTRL) != 0) {
    return {true, KEY_CTRL_BREAK};
  }
  uint8_t scan = main_block_scan(scancode);
  if (scan != 0) {
    bool letter = scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
    // Caps Lock reverses Shift for letters only: Caps with Shift gives a small letter, while the
    // digits and signs ignore it.
    if (letter && (modifiers & KMOD_CAPS) != 0) bits ^= MOD_SHIFT;
    return key(main_block_code(scan, bits));
  }
  ExtendedKey grey;
  if (grey_key(scancode, &grey)) return key(extended_key_code(grey, bits));
  for (const KeypadKey& k : KEYPAD) {
    // Gets the full modifiers instead of bits, because Num Lock is not among the latter.
    if (k.scancode == scancode) return keypad_key(k, modifiers);
  }
  return other_keypad_key(scancode, bits);
}
