// The call to dial in, then everything fades to black and the screen is cleared.
#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

const Rgb CALL_TOP = {63, 63, 20};
const Rgb CALL_BOTTOM = {63, 20, 10};

void set_call_colours(FlicFrame& f, int scale) {
  for (int r = 0; r < GRADIENT_ROWS; ++r) {
    set_colour(f, GRADIENT_FIRST + r, scaled(mix(CALL_TOP, CALL_BOTTOM, r, GRADIENT_ROWS - 1), scale, 16));
  }
}

}  // namespace

void run_finale_scene(IntroShow& show) {
  int start = show.frames;
  fill_rect(show.frame, 0, 96, SCREEN_W, SCREEN_H - 96, 0);
  // At scale 0 the text is black when drawn; the loop below then fades it in.
  set_call_colours(show.frame, 0);
  draw_centred(show.frame, show.fonts.large, 112, "CALL NOW!", GRADIENT_FIRST, 1);
  draw_centred(show.frame, show.fonts.large, 150, "+1-555-0142", GRADIENT_FIRST, 1);
  for (int t = 0; t < 10; ++t) {
    set_call_colours(show.frame, (t + 1) * 16 / 10);
    emit_frame(show);
  }
  hold_frames(show, 28);
  // The fade scales this snapshot and not the previous step's result, so it stays linear: a
  // component of 60 is 30 at t = 8.
  FlicFrame before = show.frame;
  for (int t = 1; t <= 16; ++t) {
    for (int i = 1; i < 256; ++i) set_colour(show.frame, i, scaled(colour_at(before, i), 16 - t, 16));
    // emit_frame recomputes the logo and copper entries, which would undo their fade if these
    // levels stayed up.
    show.logo_level = 16 - t;
    show.copper_level = 16 - t;
    emit_frame(show);
  }
  std::fill(show.frame.pixels.begin(), show.frame.pixels.end(), 0);
  show.logo_glint = false;
  // Pads the scene to FINALE_FRAMES after the 10 + 28 + 16 = 54 frames above.
  hold_frames(show, FINALE_FRAMES - (show.frames - start));
}
