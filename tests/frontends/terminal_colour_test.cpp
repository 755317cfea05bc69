// The terminal's colour depth from its variables, and pictures brought to it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontends/terminal_colour.h"
#include "frontends/terminal_paint.h"

namespace {

// Table-driven checks follow a colour from the choice of a depth out of two variable strings,
// through the nearest palette number at that depth, to the SGR parameters that select it. A fade
// then runs many shades through the same reduction, and the last test paints one-cell grids to see
// those parameters arrive in real output. The painter there remembers what it has sent, so the
// order of its paints matters, and its memory is cleared before the first paint and again after
// the depth changes.
struct KindCase {
  const char* term;
  const char* colorterm;
  bool dumb;
  TerminalColours colours;
};

TEST(TerminalColour, DepthFromTermAndColorterm) {
  using C = TerminalColours;
  // The second string decides first: "truecolor" or "24bit" gives direct colour even for plain
  // "xterm". An empty or different value such as "yes" raises nothing, so the terminal name then
  // decides, and a null name falls back to 16 colours.
  const KindCase cases[] = {
      {"xterm-256color", "truecolor", false, C::DIRECT},
      {"xterm", "24bit", false, C::DIRECT},
      {"xterm-direct", nullptr, false, C::DIRECT},
      {"xterm-256color", nullptr, false, C::CUBE_256},
      {"tmux-256color", "", false, C::CUBE_256},
      {"screen-256color", "yes", false, C::CUBE_256},
      {"xterm", nullptr, false, C::CONSOLE_16},
      {"linux", nullptr, false, C::CONSOLE_16},
      {"screen", nullptr, false, C::CONSOLE_16},
      {nullptr, nullptr, false, C::CONSOLE_16},
      {"dumb", nullptr, true, C::CONSOLE_16},
  };
  for (const KindCase& c : cases) {
    TerminalKind kind = terminal_kind(c.term, c.colorterm);
    // Building a std::string from a null pointer is undefined, so an unset variable gets a label
    // before it is joined into the failure message.
    std::string name = std::string(c.term ? c.term : "(unset)") + " / " +
                       (c.colorterm ? c.colorterm : "(unset)");
    EXPECT_EQ(kind.dumb, c.dumb) << name;
    EXPECT_EQ(kind.colours, c.colours) << name;
  }
}

struct NearestCase {
  uint8_t rgb[3];
  TerminalColours colours;
  int number;
};

TEST(TerminalColour, NearestOfTheCubeTheGreysAndTheConsoleColours) {
  using C = TerminalColours;
  // Cube entries are 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215 and 255; greys run
  // from 232 in steps of 10 starting at 8. So 40 goes to grey 38, which is 232 + 3 = 235.
  const NearestCase cases[] = {
      {{0, 0, 0}, C::CUBE_256, 16},
      {{255, 255, 255}, C::CUBE_256, 231},
      {{255, 0, 0}, C::CUBE_256, 196},
      {{95, 135, 175}, C::CUBE_256, 16 + 36 * 1 + 6 * 2 + 3},
      {{100, 130, 180}, C::CUBE_256, 16 + 36 * 1 + 6 * 2 + 3},
      {{128, 128, 128}, C::CUBE_256, 244},  // grey 128 of the ramp beats the cube's 135
      {{40, 40, 40}, C::CUBE_256, 235},
      {{0, 0, 0}, C::CONSOLE_16, 0},
      {{170, 0, 0}, C::CONSOLE_16, 1},       // red is SGR 1, where the VGA has blue
      {{0, 0, 160}, C::CONSOLE_16, 4},
      {{170, 85, 0}, C::CONSOLE_16, 3},      // the VGA's brown
      {{250, 250, 90}, C::CONSOLE_16, 11},
      {{90, 90, 90}, C::CONSOLE_16, 8},
      {{200, 200, 200}, C::CONSOLE_16, 7},
  };
  for (const NearestCase& c : cases) {
    // A uint8_t streams as a character, so the casts are what make a failure show numbers.
    EXPECT_EQ(nearest_terminal_colour(c.colours, c.rgb), c.number)
        << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
  }
}

struct SgrCase {
  TerminalColours colours;
  bool background;
  uint8_t rgb[3];
  const char* sgr;
};

TEST(TerminalColour, SgrParametersForEachDepth) {
  using C = TerminalColours;
  // The 16-colour rows add the colour number to 30 or 40, while bright colours count from 90 or
  // 100: white is 15, giving 90 + 7 = 97, and bright blue as a background is 12, giving 100 + 4 =
  // 104.
  const SgrCase cases[] = {
      {C::DIRECT, false, {1, 22, 255}, "38;2;1;22;255"},
      {C::DIRECT, true, {0, 0, 0}, "48;2;0;0;0"},
      {C::CUBE_256, false, {255, 0, 0}, "38;5;196"},
      {C::CUBE_256, true, {255, 255, 255}, "48;5;231"},
      {C::CONSOLE_16, false, {170, 0, 0}, "31"},
      {C::CONSOLE_16, false, {255, 255, 255}, "97"},
      {C::CONSOLE_16, true, {0, 170, 170}, "46"},
      {C::CONSOLE_16, true, {85, 85, 255}, "104"},
  };
  for (const SgrCase& c : cases) {
    // The function appends, so each case needs a fresh string for the exact comparison.
    std::string out;
    append_sgr_colour(c.colours, c.background, c.rgb, out);
    EXPECT_EQ(out, c.sgr);
  }
}

// A fade of a bright colour to black in the DAC's 64 steps: at every depth the terminal shows it
// getting darker in several distinct steps, never lighter.
TEST(TerminalColour, AFadeStaysVisibleInSteps) {
  struct FadeCase {
    TerminalColours colours;
    // The least number of different palette entries the fade must pass through; the 16-colour
    // depth has far fewer shades to offer.
    size_t at_least;
  };
  const FadeCase cases[] = {{TerminalColours::CUBE_256, 10}, {TerminalColours::CONSOLE_16, 3}};
  for (const FadeCase& c : cases) {
    std::set<int> shown;
    // One step above any real sum, 3 * 255 = 765, so the brightest step passes its first
    // comparison.
    int last_sum = 256 * 3;
    for (int step = 63; step >= 0; --step) {
      // Adding 31 rounds to nearest: step 32 gives 8191 / 63 = 130, while 63 gives exactly 255 and
      // 0 gives 0.
      uint8_t v = static_cast<uint8_t>((step * 255 + 31) / 63);
      uint8_t rgb[3] = {v, v, static_cast<uint8_t>(v / 2)};
      // The colour is replaced in place, so the sum below measures what the terminal shows and not
      // what was asked for.
      reduce_to_terminal(c.colours, rgb);
      int sum = rgb[0] + rgb[1] + rgb[2];
      EXPECT_LE(sum, last_sum) << "step " << step;
      last_sum = sum;
      shown.insert(nearest_terminal_colour(c.colours, rgb));
    }
    EXPECT_GE(shown.size(), c.at_least);
    EXPECT_EQ(last_sum, 0);  // the fade ends in black
  }
}

TerminalGrid one_cell(char32_t glyph, uint8_t fg, uint8_t bg) {
  return TerminalGrid{1, 1, {TerminalCell{glyph, {fg, fg, fg}, {bg, bg, bg}}}};
}

TEST(TerminalColour, ThePainterSendsTheTerminalsColoursAndNothingForAStepItCannotShow) {
  TerminalPainter painter{};
  painter.colours = TerminalColours::CUBE_256;
  forget_terminal_contents(painter);
  TerminalCursor cursor{false, 0, 0};
  std::string out;
  paint_terminal(painter, one_cell(UPPER_HALF_BLOCK, 200, 100), cursor, out);
  // Grey 200 is nearest to 198, entry 232 + 19 = 251, and grey 100 to 98, entry 232 + 9 = 241. The
  // values 201 and 101 used later round to the same two entries.
  EXPECT_NE(out.find("38;5;251"), std::string::npos) << out;
  EXPECT_NE(out.find("48;5;241"), std::string::npos) << out;
  EXPECT_EQ(out.find("38;2;"), std::string::npos);
  out.clear();
  // 201 and 101 are the same greys on this terminal.
  paint_terminal(painter, one_cell(UPPER_HALF_BLOCK, 201, 101), cursor, out);
  EXPECT_TRUE(out.empty()) << out;
  // Halves that become one colour are a space.
  painter.colours = TerminalColours::CONSOLE_16;
  // The painter's memory dates from the 256-colour paints, so it is dropped to have the cell sent
  // afresh at the new depth.
  forget_terminal_contents(painter);
  paint_terminal(painter, one_cell(UPPER_HALF_BLOCK, 160, 180), cursor, out);
  // These bytes are the upper half block in UTF-8. Greys 160 and 180 both become console colour 7,
  // so a space on background 47 shows the same cell.
  EXPECT_EQ(out.find("\xe2\x96\x80"), std::string::npos) << out;
  EXPECT_NE(out.find("47m "), std::string::npos) << out;
}

}  // namespace
