#pragma once
// BIOS key codes (scan code in the high byte, character in the low byte) of the PC keyboard.
#include <cstdint>

// The code the BIOS stores for a typed ASCII character (0 when the keyboard cannot type it).
uint16_t bios_code_for_ascii(uint8_t ch);
// A key by name: "space", "enter", "esc", "tab", "backspace", "up", "down", "left", "right",
// "home", "end", "pgup", "pgdn", "ins", "del", "f1".."f12", "ctrl-c", "ctrl-break", or a single
// character. False for a name it does not know.
bool bios_code_for_name(const char* name, uint16_t* code);

constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_ESCAPE = 0x011B;
constexpr uint16_t KEY_CTRL_BREAK = 0x0000;
