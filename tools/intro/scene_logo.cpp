// The stars fade, the screen goes black, the logo opens from its middle row outwards, flashes,
// the copper bars rise behind it and the subtitle is typed below.
#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_logo.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

constexpr char SUBTITLE[] = "THE BULLETIN BOARD OF THE NEW AGE";
constexpr int SUBTITLE_Y = 82;
const Rgb SUBTITLE_COLOUR = {40, 54, 63};

void fade_stars(IntroShow& show, int frames) {
  for (int t = 0; t < frames; ++t) {
    for (int i = STAR_FIRST; i < STAR_FIRST + STAR_LEVELS; ++i) {
      // Each step scales the colour already faded: with 10 frames the factors 9/10, 8/9, 7/8
      // multiply to 9/10, 8/10, 7/10 of the start, rounding aside, so the fade is even without
      // saving the first colours. The last factor is 0/1, black.
      set_colour(show.frame, i, scaled(colour_at(show.frame, i), frames - 1 - t, frames - t));
    }
    emit_frame(show);
  }
}

void open_logo(IntroShow& show, int frames) {
  int middle = (show.logo_top + show.logo_bottom) / 2;
  // The added row makes up for the integer halving: rows 20 to 75 give middle 47 and half 28, so
  // the last frame reaches 19 to 75.
  int half = (show.logo_bottom - show.logo_top) / 2 + 1;
  show.logo_level = 16;
  for (int t = 1; t <= frames; ++t) {
    int reach = half * t / frames;
    paint_logo_rows(show.frame, show.logo_layer, middle - reach, middle + reach, false);
    emit_frame(show);
  }
}

void flash_logo(IntroShow& show) {
  // The closing 0 leaves the flash switched off for the frames that follow.
  const int steps[] = {8, 16, 16, 13, 10, 8, 6, 4, 2, 0};
  for (int s : steps) {
    show.logo_flash = s;
    emit_frame(show);
  }
}

void raise_copper(IntroShow& show, int frames) {
  // Painted once; the loop then changes only copper_level, from 1 to 16 when given 16 frames.
  paint_logo_rows(show.frame, show.logo_layer, 0, COPPER_ROWS, true);
  for (int t = 0; t < frames; ++t) {
    show.copper_level = (t + 1) * 16 / frames;
    emit_frame(show);
  }
}

void type_subtitle(IntroShow& show) {
  set_colour(show.frame, TEXT_SUBTITLE, SUBTITLE_COLOUR);
  std::string text = SUBTITLE;
  int x = (SCREEN_W - text_width(show.fonts.small, text)) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    draw_text(show.frame, show.fonts.small, x + static_cast<int>(i * show.fonts.small.width),
              SUBTITLE_Y, text.substr(i, 1), TEXT_SUBTITLE, 0);
    emit_frame(show);
  }
}

}  // namespace

void run_logo_scene(IntroShow& show) {
  int start = show.frames;
  fade_stars(show, 10);
  std::fill(show.frame.pixels.begin(), show.frame.pixels.end(), 0);
  hold_frames(show, 5);
  // Has to come before open_logo, which works from the layer and row bounds passed here.
  render_logo(show.fonts.large, show.logo_layer, show.logo_top, show.logo_bottom);
  open_logo(show, 24);
  flash_logo(show);
  hold_frames(show, 4);
  raise_copper(show, 16);
  show.logo_glint = true;
  hold_frames(show, 6);
  type_subtitle(show);
  // Fills the scene up to LOGO_FRAMES. The steps above take 108 frames, 33 of them for the
  // subtitle, so 22 remain; a longer subtitle shortens this hold.
  hold_frames(show, LOGO_FRAMES - (show.frames - start));
}
