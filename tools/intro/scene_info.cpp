// The board's details typed into a panel, with a blinking cursor, then faded away.
#include <string>

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

struct InfoLine {
  const char* label;
  const char* value;
};

const InfoLine LINES[] = {
    {"SYSOP ...... ", "MORGAN 'GLIM' VALE"},    {"NODES ...... ", "4 LINES, 24 HOURS"},
    {"MODEMS ..... ", "14.4K AND 28.8K V.34"},  {"DIAL ....... ", "+1-555-0142"},
    {"FILES ...... ", "12 GIGS ONLINE"},        {"NETWORKS ... ", "FIDONET 1:555/42"},
};
constexpr int PANEL_X = 6;
constexpr int PANEL_Y = 97;
constexpr int PANEL_W = 308;
constexpr int PANEL_H = 102;
constexpr int TEXT_X = 14;
constexpr int TEXT_Y = 100;
constexpr int CHARS_PER_FRAME = 3;
constexpr int FADE = 12;

const Rgb FILL = {0, 0, 18};
const Rgb EDGE = {20, 30, 63};
const Rgb LABEL = {20, 50, 60};
const Rgb VALUE = {63, 63, 40};
const Rgb CURSOR = {63, 63, 63};

// Rewrites five palette entries each frame and touches no pixels. The cursor blinks the same way:
// in the off phase its entry takes the fill's colour, so the bar vanishes without being redrawn.
void set_panel_colours(FlicFrame& f, int scale, bool cursor_on) {
  set_colour(f, PANEL_FILL, scaled(FILL, scale, 16));
  set_colour(f, PANEL_EDGE, scaled(EDGE, scale, 16));
  set_colour(f, TEXT_LABEL, scaled(LABEL, scale, 16));
  set_colour(f, TEXT_VALUE, scaled(VALUE, scale, 16));
  set_colour(f, TEXT_CURSOR, cursor_on ? scaled(CURSOR, scale, 16) : scaled(FILL, scale, 16));
}

// Clears from two rows above the panel down to the bottom of the screen. Filling the edge colour
// first and then an interior one pixel smaller on each side leaves a one-pixel border.
void draw_panel(FlicFrame& f) {
  fill_rect(f, 0, PANEL_Y - 2, SCREEN_W, SCREEN_H - PANEL_Y + 2, 0);
  fill_rect(f, PANEL_X, PANEL_Y, PANEL_W, PANEL_H, PANEL_EDGE);
  fill_rect(f, PANEL_X + 1, PANEL_Y + 1, PANEL_W - 2, PANEL_H - 2, PANEL_FILL);
}

// Everything typed so far as (line, characters) with the cursor behind it.
struct Typing {
  int line = 0;
  int chars = 0;
  int cursor_x = TEXT_X;
  int cursor_y = TEXT_Y;
};

// Needs k.line below the size of LINES. The caller tests this before each call, since any call can
// finish the last line.
void type_one(IntroShow& show, Typing& k) {
  const InfoLine& l = LINES[k.line];
  std::string label = l.label;
  std::string full = label + l.value;
  int cw = static_cast<int>(show.fonts.small.width);
  int y = TEXT_Y + k.line * 16;
  int x = TEXT_X + k.chars * cw;
  int index = k.chars < static_cast<int>(label.size()) ? TEXT_LABEL : TEXT_VALUE;
  // The cursor stands in the cell this character goes into, so it is wiped first; wiping after the
  // drawing would remove the character.
  fill_rect(show.frame, k.cursor_x, k.cursor_y, cw, 16, PANEL_FILL);
  draw_text(show.frame, show.fonts.small, x, y, full.substr(static_cast<size_t>(k.chars), 1), index, 0);
  ++k.chars;
  if (k.chars == static_cast<int>(full.size())) {
    ++k.line;
    k.chars = 0;
  }
  k.cursor_x = TEXT_X + k.chars * cw;
  k.cursor_y = TEXT_Y + k.line * 16;
  if (k.line < static_cast<int>(std::size(LINES))) {
    fill_rect(show.frame, k.cursor_x, k.cursor_y + 13, cw, 2, TEXT_CURSOR);
  }
}

}  // namespace

void run_info_scene(IntroShow& show) {
  draw_panel(show.frame);
  Typing k;
  for (int t = 0; t < INFO_FRAMES; ++t) {
    int left = INFO_FRAMES - 1 - t;
    // Rises 2, 4 and so on to 16 over frames 0 to 7, holds, then falls over the last 12 frames:
    // left = 11 gives 11 * 16 / 12 = 14, left = 0 gives black.
    int scale = t < 8 ? (t + 1) * 2 : left < FADE ? left * 16 / FADE : 16;
    set_panel_colours(show.frame, scale, (t / 4) % 2 == 0);
    // The 174 characters, three a frame, take frames 10 to 67, well before the fade starts at
    // frame 178.
    if (t >= 10) {
      for (int c = 0; c < CHARS_PER_FRAME && k.line < static_cast<int>(std::size(LINES)); ++c) {
        type_one(show, k);
      }
    }
    emit_frame(show);
  }
}
