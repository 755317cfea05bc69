// Stars rush out of the middle of the screen while three short titles fade in and out.
#include <vector>

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"
#include "tools/intro/scenes.h"

namespace {

constexpr int STAR_COUNT = 230;
constexpr int FADE = 8;

// x and y run from -1 to 1 around the middle; z is the depth, 1 at the far end and shrinking as
// the star comes nearer.
struct Star {
  float x, y, z;
};

struct Title {
  int start;
  const char* lines[2];
};

// Each title lasts 48 frames, so the first ends at 62 and the second starts at 64. They must not
// overlap, as they share one set of gradient colours.
const Title TITLES[] = {
    {14, {"LATE AT NIGHT", "THE LINES HUM"}},
    {64, {"ONE BOARD", "STILL GLOWS"}},
    {114, {"CALLERS WELCOME", "TO THE HOLD"}},
};
constexpr int TITLE_FRAMES = 48;

const Rgb TITLE_TOP = {63, 58, 24};
const Rgb TITLE_BOTTOM = {58, 18, 6};

void respawn(Star& s, IntroRandom& rng) {
  s.x = static_cast<float>(random_below(rng, 2001) - 1000) / 1000.0f;
  s.y = static_cast<float>(random_below(rng, 2001) - 1000) / 1000.0f;
  s.z = 1.0f;
}

struct StarField {
  std::vector<Star> stars;
  std::vector<int> lit;  // pixel offsets drawn last frame
  std::vector<uint8_t> blocked;  // title pixels the stars pass behind
  IntroRandom rng;
};

void move_stars(StarField& field, FlicFrame& f) {
  for (int offset : field.lit) {
    // A title placed since the last frame may cover an old star pixel; clearing it would punch a
    // hole in the letters.
    if (field.blocked[static_cast<size_t>(offset)] == 0) f.pixels[static_cast<size_t>(offset)] = 0;
  }
  field.lit.clear();
  for (Star& s : field.stars) {
    s.z -= 0.014f;
    // z cannot be zero here: a star below 0.06 was respawned the frame before, so about 0.046 is
    // the least that remains. A star with x = 0.5 and z = 0.5 lands at 160 + 120 = 280.
    int sx = 160 + static_cast<int>(s.x / s.z * 120.0f);
    int sy = 100 + static_cast<int>(s.y / s.z * 80.0f);
    if (s.z < 0.06f || !on_screen(sx, sy)) {
      respawn(s, field.rng);
      continue;
    }
    int level = static_cast<int>((1.0f - s.z) * STAR_LEVELS);
    if (level >= STAR_LEVELS) level = STAR_LEVELS - 1;
    int size = s.z < 0.35f ? 2 : 1;
    for (int dy = 0; dy < size; ++dy) {
      for (int dx = 0; dx < size; ++dx) {
        if (!on_screen(sx + dx, sy + dy)) continue;
        int offset = (sy + dy) * SCREEN_W + sx + dx;
        if (field.blocked[static_cast<size_t>(offset)] != 0) continue;
        f.pixels[static_cast<size_t>(offset)] = static_cast<uint8_t>(STAR_FIRST + level);
        field.lit.push_back(offset);
      }
    }
  }
}

void set_star_colours(FlicFrame& f, int scale) {
  for (int l = 0; l < STAR_LEVELS; ++l) {
    // Brightness runs from 26 to 63 with a blue tint that vanishes at the top: v = 26 gets blue 26
    // + 37 / 3 = 38.
    int v = 26 + l * 37 / (STAR_LEVELS - 1);
    set_colour(f, STAR_FIRST + l, scaled(Rgb{v, v, v + (63 - v) / 3}, scale, 16));
  }
}

void set_title_colours(FlicFrame& f, int scale) {
  for (int r = 0; r < GRADIENT_ROWS; ++r) {
    set_colour(f, GRADIENT_FIRST + r, scaled(mix(TITLE_TOP, TITLE_BOTTOM, r, GRADIENT_ROWS - 1), scale, 16));
  }
}

// Draws (or, with `erase`, removes) a title and marks its pixels as in front of the stars.
void place_title(IntroShow& show, StarField& field, const Title& t, bool erase) {
  for (int i = 0; i < 2; ++i) {
    std::string line = t.lines[i];
    int x = (SCREEN_W - text_width(show.fonts.large, line)) / 2;
    int y = 62 + i * 40;
    if (erase) {
      erase_text(show.frame, show.fonts.large, x, y, line, 0);
    } else {
      draw_text(show.frame, show.fonts.large, x, y, line, GRADIENT_FIRST, 1);
    }
  }
  // The mask is rebuilt from the picture itself. Title pixels use entries from GRADIENT_FIRST up,
  // so the star entries have to lie below it, or lit stars would be masked and never cleared.
  for (size_t i = 0; i < field.blocked.size(); ++i) {
    uint8_t v = show.frame.pixels[i];
    field.blocked[i] = v >= GRADIENT_FIRST ? 1 : 0;
  }
}

int title_scale(int local) {
  if (local < FADE) return local * 16 / FADE;
  // Local 40 still gives 16 and 47 gives 2; black is not reached, as the title is erased at 48.
  if (local >= TITLE_FRAMES - FADE) return (TITLE_FRAMES - local) * 16 / FADE;
  return 16;
}

}  // namespace

void run_starfield_scene(IntroShow& show) {
  StarField field;
  field.rng.state = 0x5EED0001u;
  field.stars.resize(STAR_COUNT);
  field.blocked.assign(static_cast<size_t>(SCREEN_W) * SCREEN_H, 0);
  for (Star& s : field.stars) {
    respawn(s, field.rng);
    // Spreads the first stars over depths 0.1 to 0.999; left at 1, they would all set out
    // together.
    s.z = 0.1f + static_cast<float>(random_below(field.rng, 900)) / 1000.0f;
  }
  set_title_colours(show.frame, 0);
  for (int t = 0; t < STARFIELD_FRAMES; ++t) {
    set_star_colours(show.frame, t < 16 ? t : 16);
    // Titles are handled before the stars move, so that move_stars sees the current mask. A new
    // title is drawn while its colours are still black.
    for (const Title& title : TITLES) {
      int local = t - title.start;
      if (local == 0) place_title(show, field, title, false);
      if (local == TITLE_FRAMES) place_title(show, field, title, true);
      if (local >= 0 && local < TITLE_FRAMES) set_title_colours(show.frame, title_scale(local));
    }
    if (t > 0) move_stars(field, show.frame);
    emit_frame(show);
  }
}
