/*
 * Maps 24-bit colours to what a terminal can show and writes them as SGR parameters. The
 * environment values choose a colour depth, and that depth then selects between direct output, a
 * search of the cube and grey ramp, or a search of the 16 console colours. Reducing a colour and
 * appending it share the same searches, so a colour already reduced finds its own number again
 * when it is sent. No state is kept between calls.
 */
#include "frontends/terminal_colour.h"

#include <cstdlib>
#include <cstring>

namespace {

// The levels of each component in the 6x6x6 cube of colours 16..231.
constexpr uint8_t CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;  // 24 greys, 8 + 10 * k
constexpr int GREYS = 24;

// The VGA's 16 text colours in the order of the SGR colour numbers (red is 1, blue 4).
constexpr uint8_t CONSOLE[16][3] = {
    {0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
    {0, 0, 170},   {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
    {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
    {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

int distance(const uint8_t a[3], const uint8_t b[3]) {
  int sum = 0;
  for (int c = 0; c < 3; ++c) {
    int d = int(a[c]) - int(b[c]);
    sum += d * d;
  }
  return sum;
}

// A tie stays with the lower level: 115 lies 20 from both 95 and 135 and gives index 1.
int nearest_level(uint8_t v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(int(v) - CUBE_LEVELS[i]) < std::abs(int(v) - CUBE_LEVELS[best])) best = i;
  }
  return best;
}

// `n` must fit the depth: 0..15 for CONSOLE_16, 16..255 otherwise, since a smaller one would index
// before the cube's levels.
void palette_entry(TerminalColours colours, int n, uint8_t out[3]) {
  if (colours == TerminalColours::CONSOLE_16) {
    std::memcpy(out, CONSOLE[n], 3);
  } else if (n >= GREY_FIRST) {
    uint8_t v = static_cast<uint8_t>(8 + 10 * (n - GREY_FIRST));
    out[0] = out[1] = out[2] = v;
  } else {
    // Undoes 36r + 6g + b: 110 leaves 94, so indices 2, 3, 4 and the colour 135, 175, 215.
    int i = n - CUBE_FIRST;
    out[0] = CUBE_LEVELS[i / 36];
    out[1] = CUBE_LEVELS[i / 6 % 6];
    out[2] = CUBE_LEVELS[i % 6];
  }
}

int nearest_cube(const uint8_t rgb[3]) {
  int cube = CUBE_FIRST + nearest_level(rgb[0]) * 36 + nearest_level(rgb[1]) * 6 + nearest_level(rgb[2]);
  int mean = (rgb[0] + rgb[1] + rgb[2]) / 3;
  // Rounds to the nearest grey step: mean 12 gives 0, mean 13 gives 1. Mean 255 gives 25, which
  // the next line brings down to 23.
  int k = mean < 8 ? 0 : (mean - 8 + 5) / 10;
  if (k >= GREYS) k = GREYS - 1;
  int grey = GREY_FIRST + k;
  uint8_t a[3], b[3];
  palette_entry(TerminalColours::CUBE_256, cube, a);
  palette_entry(TerminalColours::CUBE_256, grey, b);
  // The cube wins a tie. For 128, 128, 128 it offers 135 each (distance 147), while grey 244
  // matches exactly.
  return distance(rgb, b) < distance(rgb, a) ? grey : cube;
}

int nearest_console(const uint8_t rgb[3]) {
  int best = 0;
  int best_distance = distance(rgb, CONSOLE[0]);
  for (int i = 1; i < 16; ++i) {
    int d = distance(rgb, CONSOLE[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

bool names(const char* value, const char* part) {
  return value != nullptr && std::strstr(value, part) != nullptr;
}

}  // namespace

TerminalKind terminal_kind(const char* term, const char* colorterm) {
  // An unset or unrecognised TERM keeps these 16 colours unless COLORTERM says otherwise.
  TerminalKind kind{false, TerminalColours::CONSOLE_16};
  if (term != nullptr && std::strcmp(term, "dumb") == 0) kind.dumb = true;
  bool direct = (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                          std::strcmp(colorterm, "24bit") == 0)) ||
                names(term, "direct") || names(term, "truecolor");
  if (direct) {
    kind.colours = TerminalColours::DIRECT;
  } else if (names(term, "256col")) {
    kind.colours = TerminalColours::CUBE_256;
  }
  return kind;
}

int nearest_terminal_colour(TerminalColours colours, const uint8_t rgb[3]) {
  switch (colours) {
    case TerminalColours::DIRECT: return 0;
    case TerminalColours::CUBE_256: return nearest_cube(rgb);
    case TerminalColours::CONSOLE_16: return nearest_console(rgb);
  }
  return 0;
}

void reduce_to_terminal(TerminalColours colours, uint8_t rgb[3]) {
  if (colours == TerminalColours::DIRECT) return;
  // The number is found before `rgb` is overwritten, so one array can be both input and output.
  palette_entry(colours, nearest_terminal_colour(colours, rgb), rgb);
}

void append_decimal(std::string& out, int value) {
  char digits[12];
  int n = 0;
  // Runs at least once, so 0 yields a digit; digits come out lowest first and are appended
  // backwards.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  while (n > 0) out += digits[--n];
}

void append_sgr_colour(TerminalColours colours, bool background, const uint8_t rgb[3],
                       std::string& out) {
  switch (colours) {
    case TerminalColours::DIRECT:
      out += background ? "48;2" : "38;2";
      for (int c = 0; c < 3; ++c) {
        out += ';';
        append_decimal(out, rgb[c]);
      }
      return;
    case TerminalColours::CUBE_256:
      out += background ? "48;5;" : "38;5;";
      append_decimal(out, nearest_cube(rgb));
      return;
    case TerminalColours::CONSOLE_16: {
      int n = nearest_console(rgb);
      // Colours 8..15 use the bright ranges: 12 becomes 94 as foreground, 104 as background.
      int base = background ? (n < 8 ? 40 : 100) : (n < 8 ? 30 : 90);
      append_decimal(out, base + n % 8);
      return;
    }
  }
}
