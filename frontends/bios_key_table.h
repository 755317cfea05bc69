#pragma once
// The codes the PC BIOS stores in its keyboard buffer for the keys of a US keyboard, alone or
// with Shift, Ctrl or Alt held: what the window, the terminal, the plain run and key scripts all
// turn their keys into. Scan code in the high byte, character in the low byte; the keys of the
// grey block and the function keys have character 0.
#include <cstdint>

constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_ESCAPE = 0x011B;
constexpr uint16_t KEY_CTRL_BREAK = 0x0000;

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

// The code the BIOS stores for a typed ASCII character: the key that types it, Shift for the
// shifted characters, Ctrl for the control characters of letters (0 when no key types it).
uint16_t bios_code_for_ascii(uint8_t ch);

// A key by name: "space", "enter", "esc", "tab", "backspace", "up", "down", "left", "right",
// "home", "end", "pgup", "pgdn", "ins", "del", "f1".."f12", "ctrl-c", "ctrl-break", or a single
// character; any case. False for a name it does not know.
bool bios_code_for_name(const char* name, uint16_t* code);
