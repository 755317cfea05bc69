/*
 * Keeps one table of code page 437 and reads it both ways: by index to turn a code into UTF-8, and
 * by linear search to find the code of a character.
 */
#include "base/cp437.h"

// The position is the code, sixteen entries to a line, so order matters: the line starting with
// 'É' is 90h to 9Fh.
const char32_t CP437_TO_UNICODE[256] = {
    // 00h..1Fh: the picture glyphs of the control codes
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h..7Fh: ASCII, with the house glyph for 7Fh
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h..FFh
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// No terminating zero is written, so the caller must go by the returned length.
int cp437_to_utf8(uint8_t code, char out[4]) {
  const char32_t c = CP437_TO_UNICODE[code];
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  // Two bytes carry 5 and 6 bits: 'é', U+00E9, becomes C3 A9.
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Every character of the table lies in the Basic Multilingual Plane.
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  // Three bytes carry 4, 6 and 6 bits: '█', U+2588, becomes E2 96 88.
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

bool cp437_from_unicode(char32_t c, uint8_t* out) {
  // Starts at 1 because entry 0 is a space too; from 0, a space would come back as 00h instead of
  // 20h.
  for (int code = 1; code < 256; ++code) {
    if (CP437_TO_UNICODE[code] == c) {
      *out = static_cast<uint8_t>(code);
      return true;
    }
  }
  // The caller's byte is left untouched when nothing matches.
  return false;
}
