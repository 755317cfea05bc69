// Flames along the bottom, all colour cycling, while the greetings fade in and out above them.
#include <cmath>
#include <string>

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

constexpr int FIRE_TOP = 140;
constexpr int HEAT_LEVELS = 8;
constexpr int PHASES = 8;
constexpr int GREET_Y = 102;
constexpr int GREET_FRAMES = 28;
constexpr int GREET_FADE = 6;

const char* const GREETS[] = {"THE DARK HALL", "NEON SPIRE",    "RUSTED ANCHOR", "PIXEL FORGE",
                              "CORE DUMP BBS", "STARPORT NINE", "ALL 555 SYSOPS"};
constexpr char HEADER[] = "GREETINGS FLY OUT TO ...";
constexpr char SUBTITLE[] = "THE BULLETIN BOARD OF THE NEW AGE";

const Rgb FIRE[] = {{0, 0, 0}, {24, 0, 0}, {50, 8, 0}, {63, 30, 0}, {63, 52, 10}, {63, 63, 44}};
const Rgb GREET_TOP = {30, 63, 63};
const Rgb GREET_BOTTOM = {8, 20, 63};

// Smooth random values along x: one random height every 6 columns, eased in between.
double value_noise(int x, uint32_t seed) {
  // The same column number and seed give the same height in 0..1, so repeated runs draw the same
  // flames.
  auto hash = [seed](int k) {
    uint32_t h = static_cast<uint32_t>(k) * 2654435761u ^ seed;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<double>(h & 0xFFFF) / 65535.0;
  };
  int cell = x / 6;
  double t = (x % 6) / 6.0;
  // The easing is flat at both ends, which avoids kinks where columns meet. x = 8 has cell 1 and t
  // = 1/3, eased to 0.26: 74% of height 1 plus 26% of height 2.
  t = t * t * (3 - 2 * t);
  return hash(cell) * (1 - t) + hash(cell + 1) * t;
}

// Flame height along the screen, so the tongues differ in size.
double flame_height(int x) {
  // The sum stays between 16 and 62, so draw_fire can divide by it.
  return 22.0 + 30.0 * value_noise(x, 0x0F12Eu) + 6.0 * std::sin(x / 13.0) + 4.0 * value_noise(x * 3, 7u);
}

// Each pixel gets a heat level (how far up its flame it is) and a phase that grows upwards; the
// palette then moves brightness through the phases, so the flames seem to rise.
void draw_fire(FlicFrame& f) {
  for (int y = FIRE_TOP; y < SCREEN_H; ++y) {
    for (int x = 0; x < SCREEN_W; ++x) {
      double up = SCREEN_H - y;
      double heat = 1.0 - up / flame_height(x);
      int level = heat <= 0 ? 0 : static_cast<int>(heat * HEAT_LEVELS);
      if (level >= HEAT_LEVELS) level = HEAT_LEVELS - 1;
      // With up = 10 and a flame height of 40, heat is 0.75 and level 6. Noise of 0.5 then makes
      // 3.33 + 2.5 + 8 = 13.83, so phase 5 and index 16 + 6 * 8 + 5 = 69.
      int phase = static_cast<int>(up / 3.0 + 5.0 * value_noise(x * 2, 99u) + 8) % PHASES;
      uint8_t index = heat <= 0 ? 0 : static_cast<uint8_t>(EFFECT_FIRST + level * PHASES + phase);
      at(f, x, y) = index;
    }
  }
}

void set_fire_colours(FlicFrame& f, int t, int scale) {
  for (int level = 0; level < HEAT_LEVELS; ++level) {
    for (int phase = 0; phase < PHASES; ++phase) {
      // The crest sits where phase equals t modulo 8 and moves up one phase, about 3 rows, a
      // frame. Adding PHASES corrects negative remainders: phase 0 at t = 3 gives -3, then 5.
      int flicker = ((phase - t) % PHASES + PHASES) % PHASES;  // 0 brightest
      // Level 7 at flicker 5 gives 8 * 7 / 12 = 4, which is position 31 on FIRE. Level 0 rounds
      // down to black except at flicker 0.
      int strength = (level + 1) * (12 - flicker) / 12;
      Rgb c = along(FIRE, 6, strength * 63 / HEAT_LEVELS, 64);
      set_colour(f, EFFECT_FIRST + level * PHASES + phase, scaled(c, scale, 16));
    }
  }
}

void set_greet_colours(FlicFrame& f, int scale) {
  for (int r = 0; r < GRADIENT_ROWS; ++r) {
    set_colour(f, GRADIENT_FIRST + r, scaled(mix(GREET_TOP, GREET_BOTTOM, r, GRADIENT_ROWS - 1), scale, 16));
  }
}

// Rises through 2, 5, 8, 10, 13 to 16 and falls through 13, 10, 8, 5, 2 to 0, so a greeting is
// black in its last frame.
int greet_scale(int local) {
  if (local < GREET_FADE) return (local + 1) * 16 / GREET_FADE;
  if (local >= GREET_FRAMES - GREET_FADE) return (GREET_FRAMES - 1 - local) * 16 / GREET_FADE;
  return 16;
}

void show_greet(IntroShow& show, int k, bool erase) {
  std::string name = GREETS[k];
  int x = (SCREEN_W - text_width(show.fonts.large, name)) / 2;
  if (erase) {
    erase_text(show.frame, show.fonts.large, x, GREET_Y, name, 0);
  } else {
    draw_text(show.frame, show.fonts.large, x, GREET_Y, name, GRADIENT_FIRST, 1);
  }
}

void replace_subtitle(IntroShow& show) {
  const PsfFont& small = show.fonts.small;
  std::string old = SUBTITLE;
  erase_text(show.frame, small, (SCREEN_W - text_width(small, old)) / 2, 82, old, 0);
  draw_centred(show.frame, small, 82, HEADER, TEXT_SUBTITLE, 0);
}

}  // namespace

void run_fire_scene(IntroShow& show) {
  fill_rect(show.frame, 0, 96, SCREEN_W, SCREEN_H - 96, 0);
  set_fire_colours(show.frame, 0, 0);
  set_greet_colours(show.frame, 0);
  draw_fire(show.frame);
  // The header's cells span rows 82 to 97, so it has to be drawn after the clear that starts at
  // row 96.
  replace_subtitle(show);
  constexpr int first_greet = 12;
  // The seven greetings end after 12 + 7 * 28 = 208 frames; a smaller FIRE_FRAMES would cut them
  // short.
  for (int t = 0; t < FIRE_FRAMES; ++t) {
    int left = FIRE_FRAMES - 1 - t;
    int scale = t < 12 ? t + 4 : left < 10 ? left * 16 / 10 : 16;
    set_fire_colours(show.frame, t, scale > 16 ? 16 : scale);
    int local = t - first_greet;
    int k = local / GREET_FRAMES;
    // local needs its own test because -5 / 28 rounds to 0, which would pass for the first
    // greeting.
    if (local >= 0 && k < static_cast<int>(std::size(GREETS))) {
      int within = local % GREET_FRAMES;
      if (within == 0) show_greet(show, k, false);
      set_greet_colours(show.frame, greet_scale(within));
      if (within == GREET_FRAMES - 1) {
        // The black last frame goes out before the erase, so the erase and the next greeting's
        // drawing fall into the same following frame. The continue prevents a second emit.
        emit_frame(show);
        show_greet(show, k, true);
        continue;
      }
    }
    emit_frame(show);
  }
}
