#pragma once
// SDL key presses as the BIOS keyboard handler would store them. Keys go by their position, in
// US layout, as on a PC without a keyboard driver; Caps Lock and Num Lock act as on the PC.
#include <SDL.h>

#include <cstdint>

struct BiosKey {
  bool valid;  // false: the press gives no key (a modifier alone, a lock key, Pause)
  uint16_t code;
};

// The window's own keys, never passed to the program.
enum class WindowHotKey : uint8_t { NONE, TOGGLE_FULLSCREEN, SCREENSHOT };

// Alt+Enter toggles full screen; Print Screen (which never reached a DOS program's keyboard
// buffer either) writes a screenshot, and so does Ctrl+F5, the screenshot key of DOS emulators.
WindowHotKey window_hot_key(SDL_Scancode scancode, uint16_t modifiers);

// `modifiers` is SDL's Keymod state at the press.
BiosKey bios_key_for_sdl(SDL_Scancode scancode, uint16_t modifiers);
