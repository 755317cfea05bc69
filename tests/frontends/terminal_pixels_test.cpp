// Mode 13h as pixels: a stand-in terminal draws every sixel image the painter sends where the
// cursor was put, and after every change it shows exactly the enlarged picture, although only
// the changed cells were sent. Kitty gets the whole picture in place of the last one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <array>
#include <cstdio>

#include "frontends/terminal_pixels.h"
#include "tests/frontends/sixel_reader.h"

namespace {

// The pixels of a terminal screen, in sixel percents per component.
struct StandIn {
  // In pixels, not cells: 100 columns of 10 give 1000.
  int width;
  int height;
  // Row by row. A pixel starts at -1 and goes back to it on an erase; no percentage equals -1, so
  // a pixel the painter failed to send cannot pass expect_shows.
  std::vector<std::array<int, 3>> pixels;
  // Sixel images drawn so far. Tests set it to 0 before a draw to count the images of one paint
  // alone.
  int images;
  int erased;
};

StandIn stand_in(int columns, int rows, int cw, int ch) {
  return {columns * cw, rows * ch, std::vector<std::array<int, 3>>(size_t(columns * cw) * rows * ch, {-1, -1, -1}), 0, 0};
}

// Draws what the painter sent: cursor positions and sixel images; reports anything else.
void draw(StandIn& t, const std::string& out, int cw, int ch) {
  size_t at = 0;
  int row = 0, column = 0;
  while (at < out.size()) {
    // The start and end marks of a synchronised update change no pixel. They, the colour reset and
    // the erase also begin with "\x1b[", so they must be tested before the cursor branch, which
    // would take them for positions.
    if (out.compare(at, 8, "\x1b[?2026h") == 0 || out.compare(at, 8, "\x1b[?2026l") == 0) {
      at += 8;
    } else if (out.compare(at, 4, "\x1b[0m") == 0) {
      at += 4;
    } else if (out.compare(at, 4, "\x1b[2J") == 0) {
      for (auto& p : t.pixels) p = {-1, -1, -1};
      t.erased++;
      at += 4;
    } else if (out.compare(at, 2, "\x1b[") == 0) {
      size_t end = out.find('H', at);
      ASSERT_NE(end, std::string::npos);
      ASSERT_EQ(std::sscanf(out.c_str() + at, "\x1b[%d;%dH", &row, &column), 2);
      // Terminal positions count from 1: "\x1b[3;5H" becomes row 2, column 4, and with 10x20 cells
      // the image starts at pixel 40,40.
      row--, column--;
      at = end + 1;
    } else if (out.compare(at, 2, "\x1bP") == 0) {
      size_t end = out.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos);
      // The piece handed to the decoder includes the two bytes of the terminator, hence end + 2.
      DecodedSixel d = decode_sixel(out.substr(at, end + 2 - at));
      ASSERT_TRUE(d.ok) << d.why;
      for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
          int reg = d.pixels[size_t(y) * d.width + x];
          // A register below 0 is a pixel the image left unset. The painter must cover the whole
          // rectangle, or old pixels would show through.
          ASSERT_GE(reg, 0);
          int sx = column * cw + x, sy = row * ch + y;
          ASSERT_LT(sx, t.width);
          ASSERT_LT(sy, t.height - ch) << "an image in the last row would scroll";
          t.pixels[size_t(sy) * t.width + sx] = d.colours.at(reg);
        }
      }
      t.images++;
      at = end + 2;
    } else {
      FAIL() << "unexpected byte " << int(out[at]) << " at " << at;
    }
  }
}

// Blocks of 8x5 pixels in colours 0 to 39, so the tests can use 200 and above as colours found
// nowhere else in the picture. The DAC components stay in 0 to 63, and they repeat every 64
// entries: colour 200 looks like colour 8.
ScreenState picture_state() {
  ScreenState s{};
  s.mode = 0x13;
  s.memory.resize(64000);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) s.memory[size_t(y) * 320 + x] = uint8_t((x / 8 + y / 5) % 40);
  }
  for (int i = 0; i < 256; ++i) {
    s.dac[i * 3] = uint8_t(i % 64);
    s.dac[i * 3 + 1] = uint8_t((i * 3) % 64);
    s.dac[i * 3 + 2] = uint8_t(63 - i % 64);
  }
  return s;
}

// The stand-in shows the enlarged picture of `state` where the picture goes.
void expect_shows(const StandIn& t, const TerminalPixels& p, const ScreenState& state) {
  // Walks the enlarged picture and asks the scale which of the 320x200 source pixels each screen
  // pixel comes from. Pixels outside the rectangle are not looked at.
  for (int y = 0; y < p.rect.height; ++y) {
    for (int x = 0; x < p.rect.width; ++x) {
      uint8_t index = state.memory[size_t(p.scale.source_row[size_t(y)]) * 320 + p.scale.source_column[size_t(x)]];
      const std::array<int, 3>& got = t.pixels[size_t(p.rect.y + y) * t.width + p.rect.x + x];
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(got[size_t(c)], sixel_percent(state.dac[index * 3 + c])) << "at " << x << "," << y;
      }
    }
  }
}

// Kind and cell size have to be set before the placing, which works from them. The limits stay 0,
// which bounds nothing.
TerminalPixels sixel_pixels(int cw, int ch, int columns, int rows) {
  TerminalPixels p{};
  p.kind = TerminalGraphics::SIXEL;
  p.cell_width = cw;
  p.cell_height = ch;
  place_terminal_pixels(p, columns, rows);
  return p;
}

TEST(TerminalPixels, TheFirstPictureWholeThenOnlyTheCellsThatChanged) {
  const int cw = 10, ch = 20, columns = 100, rows = 40;
  TerminalPixels p = sixel_pixels(cw, ch, columns, rows);
  // 1000 x 780 pixels: 4:3 at 1000 x 750, 780 - 750 leaves 30, centred on a cell corner.
  EXPECT_EQ(p.rect.width, 1000);
  EXPECT_EQ(p.rect.height, 750);
  EXPECT_EQ(p.rect.x, 0);
  // Half of the 30 spare pixels is 15, which is less than one cell of 20, so the corner falls back
  // to row 0.
  EXPECT_EQ(p.rect.y, 0);
  StandIn t = stand_in(columns, rows, cw, ch);
  ScreenState s = picture_state();
  std::string out;
  paint_terminal_pixels(p, s, out);
  draw(t, out, cw, ch);
  EXPECT_EQ(t.images, 1);
  expect_shows(t, p, s);

  out.clear();
  paint_terminal_pixels(p, s, out);
  EXPECT_TRUE(out.empty()) << "the same picture again sends nothing";

  // One pixel: one image of one cell.
  s.memory[size_t(100) * 320 + 160] = 200;
  out.clear();
  paint_terminal_pixels(p, s, out);
  // Only the counter is reset. The pixels stay, so expect_shows also proves that the cells not
  // sent again are still right.
  t.images = 0;
  draw(t, out, cw, ch);
  // Source pixel 160,100 held colour 0. Enlarged by 3.125 and 3.75 it covers about x 500 to 503
  // and y 375 to 378, all within the cell at column 50, row 18.
  EXPECT_EQ(t.images, 1);
  EXPECT_LT(out.size(), 400u);
  expect_shows(t, p, s);

  // Two changes far apart: two images, together far smaller than the picture.
  s.memory[10] = 201;
  s.memory[size_t(190) * 320 + 300] = 202;
  out.clear();
  paint_terminal_pixels(p, s, out);
  t.images = 0;
  draw(t, out, cw, ch);
  EXPECT_EQ(t.images, 2);
  expect_shows(t, p, s);
}

// The indices in memory stay the same here and only the DAC moves, so a painter that compared
// memory alone would send nothing.
TEST(TerminalPixels, APaletteChangeSendsTheRowsOfCellsThatShowTheChangedColour) {
  const int cw = 8, ch = 16, columns = 120, rows = 50;
  TerminalPixels p = sixel_pixels(cw, ch, columns, rows);
  StandIn t = stand_in(columns, rows, cw, ch);
  ScreenState s = picture_state();
  // Colour 250 only in a band of rows 50..59.
  for (int y = 50; y < 60; ++y) std::memset(&s.memory[size_t(y) * 320 + 40], 250, 100);
  std::string out;
  paint_terminal_pixels(p, s, out);
  draw(t, out, cw, ch);
  // Kept because out is reused; the later sizes are measured against this whole picture.
  std::string first = out;

  // Red of colour 250 goes from 250 % 64 = 58 to 5, a visible step.
  s.dac[250 * 3] = 5;  // a colour nothing else uses
  out.clear();
  paint_terminal_pixels(p, s, out);
  t.images = 0;
  draw(t, out, cw, ch);
  // The band covers several neighbouring rows of cells, and these must go out as one image.
  EXPECT_EQ(t.images, 1);
  EXPECT_LT(out.size() * 5, first.size());
  expect_shows(t, p, s);

  // A fade step of the whole palette: everything again, drawn right.
  for (uint8_t& v : s.dac) v = uint8_t(v / 2);
  out.clear();
  paint_terminal_pixels(p, s, out);
  draw(t, out, cw, ch);
  expect_shows(t, p, s);

  // The end of a fade: one colour, so the picture is one register per band.
  std::memset(s.dac, 0, sizeof s.dac);
  out.clear();
  paint_terminal_pixels(p, s, out);
  draw(t, out, cw, ch);
  expect_shows(t, p, s);
  EXPECT_LT(out.size() * 20, first.size());
}

TEST(TerminalPixels, ForgottenOrRemovedThePictureIsSentWholeAgain) {
  const int cw = 9, ch = 18, columns = 90, rows = 35;
  TerminalPixels p = sixel_pixels(cw, ch, columns, rows);
  StandIn t = stand_in(columns, rows, cw, ch);
  ScreenState s = picture_state();
  std::string out;
  paint_terminal_pixels(p, s, out);
  out.clear();
  remove_terminal_pixels(p, out);
  draw(t, out, cw, ch);
  EXPECT_EQ(t.erased, 1);
  out.clear();
  paint_terminal_pixels(p, s, out);
  t.images = 0;
  draw(t, out, cw, ch);
  EXPECT_EQ(t.images, 1);
  expect_shows(t, p, s);
  forget_terminal_pixels(p);
  out.clear();
  paint_terminal_pixels(p, s, out);
  // The state is the one just painted, so without the forgetting this paint would send nothing.
  EXPECT_FALSE(out.empty());
  // A smaller terminal: placed again, a smaller picture.
  place_terminal_pixels(p, 60, 25);
  EXPECT_LE(p.rect.width, 60 * cw);
  // The last of the 25 rows stays free, as an image reaching into it would scroll the screen.
  EXPECT_LE(p.rect.y + p.rect.height, 24 * ch);
  // A blank screen of the new size: placing again must by itself make the next paint a whole one.
  StandIn small = stand_in(60, 25, cw, ch);
  out.clear();
  paint_terminal_pixels(p, s, out);
  draw(small, out, cw, ch);
  expect_shows(small, p, s);
}

TEST(TerminalPixels, TheLargestImageTheTerminalTakesBoundsThePicture) {
  TerminalPixels p{};
  p.kind = TerminalGraphics::SIXEL;
  p.cell_width = 10;
  p.cell_height = 20;
  p.limit_width = 1000;
  p.limit_height = 1000;
  place_terminal_pixels(p, 200, 70);  // 2000 x 1380 pixels
  EXPECT_EQ(p.rect.height, 750);
  EXPECT_EQ(p.rect.width, 1000);
  // (2000 - 1000) / 2 = 500, which is already a cell corner at column 50.
  EXPECT_EQ(p.rect.x, 500);  // centred on the whole screen
}

TEST(TerminalPixels, KittyGetsTheWholePictureUnderOneId) {
  TerminalPixels p{};
  p.kind = TerminalGraphics::KITTY;
  p.cell_width = 10;
  p.cell_height = 20;
  place_terminal_pixels(p, 80, 30);
  ScreenState s = picture_state();
  // The second round differs from the first by one colour, and still the whole picture must come,
  // under the same id and placement so that it replaces the last.
  for (int round = 0; round < 2; ++round) {
    std::string out;
    paint_terminal_pixels(p, s, out);
    std::string id = ",i=" + std::to_string(KITTY_PICTURE_ID) + ",p=1,";
    ASSERT_NE(out.find(id), std::string::npos);
    // The pieces' payloads joined and inflated are the enlarged picture.
    std::vector<uint8_t> deflated;
    static const std::string B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
      size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
      // Started afresh for each piece, so a piece must hold whole groups of four characters; bits
      // carried over from the one before would be lost.
      uint32_t v = 0;
      int bits = 0;
      for (size_t i = semi + 1; i < end && out[i] != '='; ++i) {
        v = (v & 0x3FFFFFFu) << 6 | uint32_t(B64.find(out[i]));  // the low 24 bits are enough
        bits += 6;
        // Each character adds 6 bits and a byte leaves as soon as 8 are there: "TW" is 19 and 22,
        // 12 bits, which gives 77 and keeps 4 bits for the next.
        if (bits >= 8) {
          bits -= 8;
          deflated.push_back(uint8_t(v >> bits));
        }
      }
    }
    std::vector<uint8_t> rgb(size_t(p.rect.width) * p.rect.height * 3);
    // Goes in as the room in rgb and comes back as the length written; a stream longer than the
    // picture makes uncompress fail.
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, deflated.data(), deflated.size()), Z_OK);
    for (int y = 0; y < p.rect.height; y += 7) {
      for (int x = 0; x < p.rect.width; x += 5) {
        uint8_t index = s.memory[size_t(p.scale.source_row[size_t(y)]) * 320 + p.scale.source_column[size_t(x)]];
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(rgb[(size_t(y) * p.rect.width + x) * 3 + c], dac_to_8bit(s.dac[index * 3 + c]));
        }
      }
    }
    std::string again;
    paint_terminal_pixels(p, s, again);
    EXPECT_TRUE(again.empty());
    // Byte 7 is the green of colour 2, which the picture uses: 6 becomes 7.
    s.dac[7] = uint8_t(s.dac[7] ^ 1);  // the next round: a colour changed
  }
  std::string out;
  remove_terminal_pixels(p, out);
  // rfind from position 0 can match only at the start, so the delete command must come first in
  // the output.
  EXPECT_EQ(out.rfind("\x1b_Ga=d,d=I,i=" + std::to_string(KITTY_PICTURE_ID) + ",q=2\x1b\\", 0), 0u);
}

// One window and cell size with the picture it must give. A limit of 0 means the terminal named
// none.
struct PlaceCase {
  const char* name;
  int columns, rows, cell_width, cell_height, limit_width, limit_height;
  int width, height;  // the picture placed; 0x0: none
};

// Whatever the window and the cells say, the picture is at most TERMINAL_MAX_PICTURE each way,
// inside the window, its corner on a cell; cells of no usable size place none.
TEST(TerminalPixels, ThePictureStaysBoundedWhateverTheSizesSay) {
  const PlaceCase cases[] = {
      {"an ordinary terminal", 100, 40, 10, 20, 0, 0, 1000, 750},
      {"3000 columns of 999999-pixel cells", 3000, 40, 999999, 999999, 0, 0, 0, 0},
      {"3000 columns of the largest cells", 3000, 40, 512, 512, 0, 0, 4000, 3000},
      {"65535x65535 cells of 10x20", 65535, 65535, 10, 20, 0, 0, 4000, 3000},
      {"a 65535x65535 cell", 100, 40, 65535, 65535, 0, 0, 0, 0},
      {"no cell", 100, 40, 0, 0, 0, 0, 0, 0},
      {"a cell of no height", 100, 40, 10, 0, 0, 0, 0, 0},
      {"a sixel limit past the largest picture", 1024, 512, 64, 127, 65535, 65535, 4000, 3000},
      {"a sixel limit within it", 1024, 512, 64, 127, 800, 600, 800, 600},
      {"one row: none under the picture", 100, 1, 10, 20, 0, 0, 0, 0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalPixels p{};
    p.kind = TerminalGraphics::SIXEL;
    p.cell_width = c.cell_width;
    p.cell_height = c.cell_height;
    p.limit_width = c.limit_width;
    p.limit_height = c.limit_height;
    place_terminal_pixels(p, c.columns, c.rows);
    EXPECT_EQ(p.rect.width, c.width);
    EXPECT_EQ(p.rect.height, c.height);
    // With no picture there is no corner to check, and some of these cases have a cell width or
    // height of 0, which the remainders below would divide by.
    if (c.width == 0) continue;
    EXPECT_LE(p.scale.source_column.size(), size_t(TERMINAL_MAX_PICTURE));
    EXPECT_LE(p.scale.source_row.size(), size_t(TERMINAL_MAX_PICTURE));
    EXPECT_GE(p.rect.x, 0);
    EXPECT_GE(p.rect.y, 0);
    EXPECT_EQ(p.rect.x % c.cell_width, 0);
    EXPECT_EQ(p.rect.y % c.cell_height, 0);
    EXPECT_LE(int64_t(p.rect.x) + p.rect.width, int64_t(c.columns) * c.cell_width);
    EXPECT_LE(int64_t(p.rect.y) + p.rect.height, int64_t(c.rows - 1) * c.cell_height);
  }
}

// The cell height is not part of a case: each call passes 20.
struct ChoiceCase {
  const char* name;
  TerminalAnswers answers;
  bool multiplexer;
  int cell_width;
  TerminalGraphics expected;
};

TEST(TerminalPixels, TheChoiceFollowsTheAnswers) {
  using G = TerminalGraphics;
  // The sixel answer leaves its register count as initialised, and sixel is still chosen; only a
  // stated count that is too small, such as 16, rules it out.
  TerminalAnswers none{}, sixel{}, kitty{}, both{}, few{}, many{};
  sixel.sixel = true;
  kitty.kitty = true;
  both.sixel = both.kitty = true;
  few.sixel = true;
  few.colour_registers = 16;
  many.sixel = true;
  many.colour_registers = 1024;
  const ChoiceCase cases[] = {
      {"nothing", none, false, 10, G::BLOCKS},
      {"sixel", sixel, false, 10, G::SIXEL},
      {"kitty", kitty, false, 10, G::KITTY},
      {"both", both, false, 10, G::KITTY},
      {"sixel with 16 registers", few, false, 10, G::BLOCKS},
      {"sixel with 1024 registers", many, false, 10, G::SIXEL},
      {"sixel in tmux", sixel, true, 10, G::SIXEL},
      {"kitty in tmux", kitty, true, 10, G::BLOCKS},
      {"no cell size", both, false, 0, G::BLOCKS},
      {"a cell no terminal has", both, false, 65535, G::BLOCKS},
  };
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(choose_terminal_graphics(c.answers, c.multiplexer, c.cell_width, 20), c.expected) << c.name;
  }
  // Left unset: the && reads it only after the parser has returned true.
  TerminalGraphics g;
  EXPECT_TRUE(parse_terminal_graphics("sixel", &g) && g == G::SIXEL);
  EXPECT_TRUE(parse_terminal_graphics("kitty", &g) && g == G::KITTY);
  EXPECT_TRUE(parse_terminal_graphics("blocks", &g) && g == G::BLOCKS);
  EXPECT_FALSE(parse_terminal_graphics("Sixel", &g));
  EXPECT_FALSE(parse_terminal_graphics("", &g));
  EXPECT_TRUE(inside_multiplexer("/tmp/tmux-0/default,1,0", nullptr, "xterm"));
  EXPECT_TRUE(inside_multiplexer(nullptr, "123.pts-0", "xterm"));
  EXPECT_TRUE(inside_multiplexer(nullptr, nullptr, "screen-256color"));
  EXPECT_TRUE(inside_multiplexer("", nullptr, "tmux-256color"));
  EXPECT_FALSE(inside_multiplexer("", "", "xterm-256color"));
  // Null is a legal value for each argument, as for a variable missing from the environment.
  EXPECT_FALSE(inside_multiplexer(nullptr, nullptr, nullptr));
}

}  // namespace
