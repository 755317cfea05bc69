// Colours of the logo area: the chrome of the letters with a glint running down them, and three
// copper bars swinging behind. Both are palette work only.
#include <cmath>

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_show.h"

namespace {

const Rgb SKY[] = {{6, 6, 26}, {16, 26, 56}, {44, 52, 63}, {63, 63, 63}};
const Rgb GROUND[] = {{22, 10, 4}, {44, 24, 8}, {60, 44, 20}, {63, 60, 44}};
const Rgb BARS[] = {{63, 14, 10}, {16, 58, 24}, {20, 28, 63}};

// Levels 0 to 11 climb through SKY to white, then 12 to 23 start again at the dark end of GROUND,
// which gives a hard horizon across the letters.
Rgb chrome(int level) {
  int half = LOGO_LEVELS / 2;
  if (level < half) return along(SKY, 4, level, half);
  return along(GROUND, 4, level - half, half);
}

Rgb lit(Rgb c, int glint, int level) {
  int d = level - glint;
  if (d < 0) d = -d;
  int add = d < 4 ? (4 - d) * 10 : 0;
  return {c.r + add, c.g + add, c.b + add};
}

// The flash is mixed in after the fade: logo_flash 16 is full white even at logo_level 0, so a
// black logo needs a flash of 0.
Rgb finish(Rgb c, const IntroShow& s) {
  Rgb bright = scaled(c, s.logo_level, 16);
  return mix(bright, Rgb{63, 63, 63}, s.logo_flash, 16);
}

void set_logo_colours(IntroShow& s) {
  // glint runs from -16 to 39 and lit reaches 3 levels, so the light touches the letters in steps
  // 13 to 42 of 56 and then pauses; -100 is out of reach.
  int glint = s.logo_glint ? (s.frames % 56) - 16 : -100;
  for (int l = 0; l < LOGO_LEVELS; ++l) {
    Rgb face = lit(chrome(l), glint, l);
    set_colour(s.frame, LOGO_FACE + l, finish(face, s));
  }
  for (int k = 0; k < 8; ++k) {
    // An edge entry covers three face levels and takes the middle one: k = 4 uses level 13.
    Rgb c = lit(chrome(k * 3 + 1), glint, k * 3 + 1);
    set_colour(s.frame, LOGO_LIGHT + k, finish({c.r + 14, c.g + 14, c.b + 14}, s));
    set_colour(s.frame, LOGO_DARK + k, finish(scaled(c, 9, 16), s));
  }
  set_colour(s.frame, LOGO_OUTLINE, finish({2, 2, 10}, s));
  set_colour(s.frame, LOGO_SHADOW, finish({0, 0, 4}, s));
}

void set_copper_colours(IntroShow& s) {
  double t = s.frames * 0.12;
  for (int y = 0; y < COPPER_ROWS; ++y) {
    Rgb row = {2, 0, 8};
    for (int b = 0; b < 3; ++b) {
      double centre = 40.0 + 31.0 * std::sin(t + b * 2.094) * std::cos(t * 0.31 + b);
      int d = static_cast<int>(std::fabs(y - centre) * 2.0);
      if (d >= 16) continue;
      Rgb bar = scaled(BARS[b], 16 - d, 16);
      // The brighter colour wins where bars overlap. The backdrop sums to 10 and hides a faint
      // rim: BARS[0] at d = 15 is {3, 0, 0}.
      if (bar.r + bar.g + bar.b > row.r + row.g + row.b) row = bar;
    }
    set_colour(s.frame, COPPER_FIRST + y, scaled(row, s.copper_level, 16));
  }
}

}  // namespace

void animate_logo_area(IntroShow& show) {
  set_logo_colours(show);
  set_copper_colours(show);
}

void emit_frame(IntroShow& show) {
  // The first error sticks: later calls write nothing and leave the frame count alone.
  if (show.status < 0) return;
  // Has to come before the write; it replaces whatever a scene put into the logo and copper
  // entries.
  animate_logo_area(show);
  if (show.raw != nullptr) {
    size_t a = std::fwrite(show.frame.pixels.data(), 1, show.frame.pixels.size(), show.raw);
    size_t b = std::fwrite(show.frame.palette.data(), 1, show.frame.palette.size(), show.raw);
    if (a != show.frame.pixels.size() || b != show.frame.palette.size()) show.status = WRITE_FAILED;
  } else {
    show.status = add_flic_frame(show.encoder, show.frame);
  }
  ++show.frames;
}

void hold_frames(IntroShow& show, int count) {
  for (int i = 0; i < count; ++i) emit_frame(show);
}
