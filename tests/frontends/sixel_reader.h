/*
 * Walks once through a complete sixel string and paints register numbers into a grid, strictly
 * enough that a malformed image is reported instead of guessed at. The header fixes the size of
 * the grid; after it, colour selections, band moves and runs of sixels change the current register
 * and position that later sixels use. Failure comes back in the result, so callers check `ok`
 * before relying on the rest.
 */
#pragma once
// A small reader of the sixel images the encoder writes, for the tests: the register of every
// pixel, the registers' colours, how many colour selections it took.
#include <array>
#include <map>
#include <string>
#include <vector>

struct DecodedSixel {
  bool ok;
  std::string why;
  int width;
  int height;
  std::vector<int> pixels;  // register per pixel, -1 where no sixel bit was set
  // Red, green and blue as written in the definition, in percent.
  std::map<int, std::array<int, 3>> colours;
  int colour_selections;
};

// Moves `at` past the digits; with no digit there it gives 0 and leaves `at` alone.
inline int read_number(const std::string& s, size_t& at) {
  int v = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') v = v * 10 + (s[at++] - '0');
  return v;
}

inline DecodedSixel decode_sixel(const std::string& s) {
  DecodedSixel d{};
  auto fail = [&](const char* why) {
    d.ok = false;
    d.why = why;
    return d;
  };
  if (s.rfind("\x1bP", 0) != 0) return fail("no DCS");
  size_t q = s.find('q');
  if (q == std::string::npos) return fail("no q");
  if (s.compare(2, q - 2, "9;1;0") != 0) return fail("unexpected parameters");
  size_t at = q + 1;
  if (at >= s.size() || s[at] != '"') return fail("no raster attributes");
  ++at;
  int a = read_number(s, at);
  // At the end of the string s[at] reads as '\0', so a header cut short fails here.
  if (s[at++] != ';') return fail("raster");
  int b = read_number(s, at);
  if (s[at++] != ';') return fail("raster");
  d.width = read_number(s, at);
  if (s[at++] != ';') return fail("raster");
  d.height = read_number(s, at);
  if (a != 1 || b != 1) return fail("pixels not 1:1");
  d.pixels.assign(size_t(d.width) * d.height, -1);
  int x = 0, band = 0, colour = 0;
  while (at < s.size()) {
    char c = s[at];
    if (c == '\x1b') {
      // The terminator must be the last two bytes; anything after it is an error.
      if (at + 1 < s.size() && s[at + 1] == '\\' && at + 2 == s.size()) {
        d.ok = true;
        return d;
      }
      return fail("stray ESC");
    }
    if (c == '#') {
      ++at;
      int n = read_number(s, at);
      // A ';' after the number makes this a definition, which leaves the selected colour as it
      // was.
      if (at < s.size() && s[at] == ';') {
        ++at;
        int kind = read_number(s, at);
        std::array<int, 3> v{};
        for (int k = 0; k < 3; ++k) {
          if (s[at++] != ';') return fail("colour definition");
          v[size_t(k)] = read_number(s, at);
        }
        if (kind != 2) return fail("not RGB");
        d.colours[n] = v;
      } else {
        colour = n;
        d.colour_selections++;
      }
      continue;
    }
    // Back to the left edge of the same band, so another colour can be laid over it.
    if (c == '$') {
      x = 0;
      ++at;
      continue;
    }
    if (c == '-') {
      x = 0;
      band++;
      ++at;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++at;
      repeat = read_number(s, at);
      c = s[at];
    }
    if (c < '?' || c > '~') return fail("not a sixel");
    ++at;
    // The lowest bit is the top row: 'A' gives 2, the second row of the band.
    int bits = c - '?';
    for (int r = 0; r < repeat; ++r, ++x) {
      for (int k = 0; k < 6; ++k) {
        // Clear bits are skipped before the bounds check, so a last band may reach below the image
        // as long as nothing is set there, and pixels of earlier colours are kept.
        if ((bits & (1 << k)) == 0) continue;
        int y = band * 6 + k;
        if (x >= d.width || y >= d.height) return fail("sixel outside the image");
        d.pixels[size_t(y) * d.width + x] = colour;
      }
    }
  }
  return fail("no ST");
}

