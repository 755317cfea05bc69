#pragma once
// What a VGA monitor shows: the picture built from the mode, video memory, the attribute
// palette, the DAC and the character generator's font.
#include <cstdint>
#include <vector>

#include "base/pc.h"
#include "platform/machine.h"

constexpr int TEXT_PICTURE_WIDTH = 720;   // 80 cells of 9 dots
constexpr int TEXT_PICTURE_HEIGHT = 400;  // 25 rows of 16 lines
// The text cursor blinks once every 16 refreshes, blinking characters once every 32.
constexpr uint64_t CURSOR_BLINK_REFRESHES = 16;
constexpr uint64_t CHARACTER_BLINK_REFRESHES = 32;

// A VGA picture never holds more than the DAC's 256 colours, so it is kept as DAC indices with
// the DAC's colours beside them; `rgb` is the same picture spelt out.
struct ScreenPicture {
  int width;
  int height;
  std::vector<uint8_t> indices;  // width * height DAC indices
  uint8_t palette[768];          // the DAC in 8-bit components
  std::vector<uint8_t> rgb;      // width * height * 3
};

// Everything the picture depends on; two equal states give equal pictures.
struct ScreenState {
  uint8_t mode;
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint8_t cursor_on;
  uint8_t blink_on;
  uint8_t attribute_palette[16];
  uint8_t dac[768];
  std::vector<uint8_t> memory;  // 4000 bytes of text or 64,000 pixels
};

uint8_t dac_to_8bit(uint8_t value);
// A text colour (0..15) through the attribute palette and the DAC, in 8 bits a component.
void attribute_colour(const ScreenState& state, int colour, uint8_t out[3]);
// `refresh` numbers the refreshes since power on; it sets the blink phases.
void capture_screen_state(const Machine& machine, uint64_t refresh, ScreenState& out);
bool same_screen_state(const ScreenState& a, const ScreenState& b);
// The picture as the monitor shows it: 720x400 for text, 320x200 for mode 13h (which the monitor
// shows double-scanned). render_screen_indexed fills width, height, indices and palette and
// leaves rgb alone; render_screen_state fills rgb too.
void render_screen_indexed(const ScreenState& state, ScreenPicture& out);
void render_screen_state(const ScreenState& state, ScreenPicture& out);
// The mode-13h picture alone, whatever the state's mode.
void render_mode_13h(const ScreenState& state, ScreenPicture& out);
