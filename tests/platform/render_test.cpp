// What the monitor shows: text through the attribute palette and the DAC, the ninth column,
// blinking and the cursor; mode 13h through the DAC.
#include <gtest/gtest.h>

#include "assets/text_font.h"
#include "platform/bios.h"
#include "platform/ports.h"
#include "platform/vga_render.h"
#include "platform/video_memory.h"
#include "tests/support/machine_fixture.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb pixel(const ScreenPicture& p, int x, int y) {
  const uint8_t* q = &p.rgb[(size_t(y) * p.width + x) * 3];
  return {q[0], q[1], q[2]};
}

Rgb dac_colour(const Machine& m, int entry) {
  return {dac_to_8bit(m.dac.rgb[entry * 3]), dac_to_8bit(m.dac.rgb[entry * 3 + 1]),
          dac_to_8bit(m.dac.rgb[entry * 3 + 2])};
}

ScreenPicture render(const Machine& m, uint64_t refresh) {
  ScreenState state;
  capture_screen_state(m, refresh, state);
  ScreenPicture picture;
  render_screen_state(state, picture);
  return picture;
}

// The first glyph line of `ch` whose given bit is set.
int line_with_bit(uint8_t ch, int bit) {
  for (int l = 0; l < 16; ++l) {
    if ((TEXT_FONT_8X16[ch * 16 + l] >> bit) & 1) return l;
  }
  return -1;
}

void put_cell(int row, int column, uint8_t ch, uint8_t attribute) {
  video_memory_b800()[(row * 80 + column) * 2] = ch;
  video_memory_b800()[(row * 80 + column) * 2 + 1] = attribute;
}

}  // namespace

TEST(Render, TextColoursGoThroughTheAttributePaletteIntoTheDac) {
  ScopedTestMachine m;
  bios_set_video_mode(0x03);
  put_cell(2, 3, 0xDB, 0x1E);  // a full block, yellow on blue
  put_cell(2, 4, ' ', 0x1E);
  ScreenPicture p = render(*m, 0);
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  EXPECT_EQ(pixel(p, 3 * 9 + 2, 2 * 16 + 5), dac_colour(*m, 0x3E));
  EXPECT_EQ(pixel(p, 4 * 9 + 2, 2 * 16 + 5), dac_colour(*m, 0x01));
  // A palette change shows at once, with nothing in text memory changed: the flash works so.
  port_out(0x3C8, 0x3E);
  for (int i = 0; i < 3; ++i) port_out(0x3C9, 7);
  EXPECT_EQ(pixel(render(*m, 0), 3 * 9 + 2, 2 * 16 + 5), (Rgb{28, 28, 28}));
}

TEST(Render, TheNinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  ScopedTestMachine m;
  bios_set_video_mode(0x03);
  put_cell(0, 0, 0xC4, 0x07);  // ─ reaches the cell's right edge
  put_cell(0, 1, 0xDB, 0x07);  // █ lies inside C0h..DFh too
  put_cell(0, 2, 0xB2, 0x07);  // ▓ is outside C0h..DFh
  ScreenPicture p = render(*m, 0);
  Rgb fg = dac_colour(*m, 0x07);
  Rgb bg = dac_colour(*m, 0x00);
  int line = line_with_bit(0xC4, 0);
  ASSERT_GE(line, 0);
  EXPECT_EQ(pixel(p, 8, line), fg);
  EXPECT_EQ(pixel(p, 9 + 8, 5), fg);
  int shade = line_with_bit(0xB2, 0);
  ASSERT_GE(shade, 0);
  EXPECT_EQ(pixel(p, 18 + 7, shade), fg);
  EXPECT_EQ(pixel(p, 18 + 8, shade), bg);
}

TEST(Render, BlinkingCharactersAndTheCursorFollowTheRefreshCount) {
  ScopedTestMachine m;
  bios_set_video_mode(0x03);
  put_cell(5, 5, 0xDB, 0x8F);  // blinking white block
  m->vga.cursor_row = 10;
  m->vga.cursor_column = 10;
  Rgb white = dac_colour(*m, 0x3F);
  Rgb black = dac_colour(*m, 0x00);
  ScreenPicture on = render(*m, 0);
  ScreenPicture off = render(*m, CHARACTER_BLINK_REFRESHES / 2);
  EXPECT_EQ(pixel(on, 5 * 9 + 3, 5 * 16 + 8), white);
  EXPECT_EQ(pixel(off, 5 * 9 + 3, 5 * 16 + 8), black);
  Rgb grey = dac_colour(*m, 0x07);
  ScreenPicture cursor_on = render(*m, 0);
  ScreenPicture cursor_off = render(*m, CURSOR_BLINK_REFRESHES / 2);
  EXPECT_EQ(pixel(cursor_on, 10 * 9 + 4, 10 * 16 + 13), grey);
  EXPECT_EQ(pixel(cursor_on, 10 * 9 + 4, 10 * 16 + 12), black);
  EXPECT_EQ(pixel(cursor_off, 10 * 9 + 4, 10 * 16 + 13), black);
}

TEST(Render, Mode13hPixelsAreDacColours) {
  ScopedTestMachine m;
  bios_set_video_mode(0x13);
  video_memory_a000()[199 * 320 + 319] = 40;
  ScreenPicture p = render(*m, 0);
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  EXPECT_EQ(pixel(p, 319, 199), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(p, 0, 0), (Rgb{0, 0, 0}));
  ScreenState a, b;
  capture_screen_state(*m, 0, a);
  capture_screen_state(*m, 1, b);
  EXPECT_TRUE(same_screen_state(a, b));  // no cursor or blink in mode 13h
}

// The paletted picture names DAC entries, so two entries of one colour stay two indices and a
// still written from it decodes to exactly the colours above.
TEST(Render, IndexedPictureNamesDacEntries) {
  ScopedTestMachine m;
  bios_set_video_mode(0x03);
  put_cell(0, 0, 0xDB, 0x1E);
  ScreenState text;
  capture_screen_state(*m, 0, text);
  ScreenPicture p;
  render_screen_indexed(text, p);
  ASSERT_EQ(p.indices.size(), size_t(720) * 400);
  EXPECT_EQ(p.indices[5 * 720 + 2], 0x3E);  // yellow is DAC entry 3Eh on a VGA
  EXPECT_EQ(p.indices[5 * 720 + 9], 0x00);  // the next cell: black background, entry 0
  EXPECT_EQ(p.palette[0x3E * 3], dac_to_8bit(m->dac.rgb[0x3E * 3]));

  bios_set_video_mode(0x13);
  video_memory_a000()[7] = 200;
  m->dac.rgb[200 * 3] = m->dac.rgb[201 * 3] = 63;
  ScreenState graphics;
  capture_screen_state(*m, 0, graphics);
  render_screen_indexed(graphics, p);
  ASSERT_EQ(p.width, 320);
  EXPECT_EQ(p.indices[7], 200);
  EXPECT_EQ(p.palette[200 * 3], 255);
}
