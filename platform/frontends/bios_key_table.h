#pragma once
// The codes the PC BIOS stores for keys pressed with Shift, Ctrl or Alt held: what the window and
// the terminal both turn their keyboards into. Scan code in the high byte, character in the low
// byte; the keys of the grey block and the function keys have character 0.
#include <cstdint>

enum class ExtendedKey : uint8_t {
  UP, DOWN, LEFT, RIGHT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE, CENTER,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_ALT = 2;
constexpr uint8_t MOD_CTRL = 4;

// Ctrl wins over Alt, Alt over Shift, as the BIOS keyboard handler decides. 0 when that
// combination gives no code in the buffer.
uint16_t extended_key_code(ExtendedKey key, uint8_t modifiers);

// A key of the typewriter block by its scan code (02h..39h), US layout: the code with the given
// modifiers (Shift means the shifted character, Caps Lock already folded in by the caller).
// 0 when the combination gives nothing.
uint16_t main_block_code(uint8_t scan, uint8_t modifiers);

// Alt held with a typed character: the BIOS gives the key's scan code and character 0 (digits and
// - = have their own Alt scan codes). 0 when the character has no key.
uint16_t alt_code_for_ascii(uint8_t ch);

// The code for a character typed on a terminal, as the BIOS would store it for the key that
// types it: control characters as their Ctrl combinations, NUL as Ctrl+2. 0 when no key types it.
uint16_t code_for_typed_byte(uint8_t ch);
