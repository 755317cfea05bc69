// SDL key presses as BIOS key codes, and the window's own keys.
#include <gtest/gtest.h>

#include "frontends/window_keys.h"

namespace {

// One SDL key press and the BIOS code it must give. The modifiers are KMOD bits joined by OR,
// locks included.
struct SdlCase {
  const char* what;
  SDL_Scancode scancode;
  uint16_t modifiers;
  uint16_t code;
};

TEST(WindowKeys, PressesGiveTheCodesThePcKeyboardGives) {
  // The high byte is the scan code and the low byte the character: 0x1E61 is key 0x1E with 'a'.
  // Ctrl turns C into 3, and Alt leaves the character 0. Caps lock and shift cancel each other on
  // letters, as num lock and shift do on the keypad, where 0x4838 is the digit 8 and 0x4800 the up
  // arrow.
  const SdlCase cases[] = {
      {"a", SDL_SCANCODE_A, 0, 0x1E61},
      {"shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {"caps lock a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
      {"caps lock shift+a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
      {"caps lock leaves digits", SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
      {"ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03},
      {"alt+x", SDL_SCANCODE_X, KMOD_LALT, 0x2D00},
      {"altgr counts as alt", SDL_SCANCODE_X, KMOD_RALT, 0x2D00},
      {"enter", SDL_SCANCODE_RETURN, 0, 0x1C0D},
      {"escape", SDL_SCANCODE_ESCAPE, 0, 0x011B},
      {"space", SDL_SCANCODE_SPACE, 0, 0x3920},
      {"up", SDL_SCANCODE_UP, 0, 0x4800},
      {"ctrl+left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
      {"f1", SDL_SCANCODE_F1, 0, 0x3B00},
      {"shift+f10", SDL_SCANCODE_F10, KMOD_LSHIFT, 0x5D00},
      {"f12", SDL_SCANCODE_F12, 0, 0x8600},
      {"delete", SDL_SCANCODE_DELETE, 0, 0x5300},
      {"keypad 8 with num lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
      {"keypad 8 without num lock", SDL_SCANCODE_KP_8, 0, 0x4800},
      {"keypad 8, num lock and shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
      {"keypad 8, shift only", SDL_SCANCODE_KP_8, KMOD_LSHIFT, 0x4838},
      {"keypad 4 with ctrl", SDL_SCANCODE_KP_4, KMOD_NUM | KMOD_LCTRL, 0x7300},
      {"keypad period", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x532E},
      {"keypad enter", SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
      {"keypad star", SDL_SCANCODE_KP_MULTIPLY, 0, 0x372A},
      {"ctrl+break", SDL_SCANCODE_PAUSE, KMOD_LCTRL, 0x0000},
  };
  for (const SdlCase& c : cases) {
    BiosKey key = bios_key_for_sdl(c.scancode, c.modifiers);
    // Checked apart from the code because 0x0000 is a real result, the one Ctrl+Break gives; a
    // zero code cannot stand for "no key".
    EXPECT_TRUE(key.valid) << c.what;
    EXPECT_EQ(key.code, c.code) << c.what;
  }
}

TEST(WindowKeys, ModifiersLocksAndPauseAloneAreNoKeys) {
  // Pause is in this list although Ctrl with the same scancode is a key above, so the modifiers
  // decide whether it counts.
  const SDL_Scancode alone[] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,
                                SDL_SCANCODE_RCTRL,  SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,
                                SDL_SCANCODE_LGUI,   SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR,
                                SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_PAUSE, SDL_SCANCODE_MENU};
  for (SDL_Scancode s : alone) {
    EXPECT_FALSE(bios_key_for_sdl(s, 0).valid) << SDL_GetScancodeName(s);
  }
  EXPECT_FALSE(bios_key_for_sdl(SDL_SCANCODE_1, KMOD_LCTRL).valid);  // Ctrl+1 gives nothing
}

// A press that gives NONE is left for the program, so the negative checks matter as much as the
// others: they keep the window from swallowing keys a DOS program expects.
TEST(WindowKeys, AltEnterPrintScreenAndCtrlF5BelongToTheWindow) {
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_RETURN, KMOD_LALT), WindowHotKey::TOGGLE_FULLSCREEN);
  // Either Enter with either Alt will do.
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_KP_ENTER, KMOD_RALT), WindowHotKey::TOGGLE_FULLSCREEN);
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_RETURN, 0), WindowHotKey::NONE);
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_PRINTSCREEN, 0), WindowHotKey::SCREENSHOT);
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT), WindowHotKey::SCREENSHOT);
  // F12 has a BIOS code of its own, 0x8600, and is not taken by the window.
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_F12, 0), WindowHotKey::NONE);
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_F5, KMOD_LCTRL), WindowHotKey::SCREENSHOT);
  // An added Shift does not undo the Ctrl combination.
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_LSHIFT), WindowHotKey::SCREENSHOT);
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_F5, 0), WindowHotKey::NONE);  // F5 alone is the program's
  EXPECT_EQ(window_hot_key(SDL_SCANCODE_F5, KMOD_LALT), WindowHotKey::NONE);
}

}  // namespace
