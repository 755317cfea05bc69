// Sixel images read back by a small decoder of the test's own: every pixel has the DAC colour of
// the source pixel under it, in as few bytes as the format allows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontends/sixel_encode.h"
#include "tests/frontends/sixel_reader.h"

namespace {

// Builds small indexed pictures, has them scaled and encoded as sixels, then decodes the bytes and
// compares colours with the source pixels. A Source owns the pixels and palette that the encoder
// sees through picture(). The pixel scale is prepared before encoding, and expect_picture uses its
// column and row tables to find the source pixel behind each decoded one. Further tests pin the
// percent conversion, the sharing of registers and the output size.
struct Source {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;
  // The result points into this object's vectors, so the Source must outlive it and neither vector
  // may be resized meanwhile.
  IndexedPicture picture() const { return {pixels.data(), width, height, dac.data()}; }
};

Source patterned(int width, int height) {
  Source s{width, height, std::vector<uint8_t>(size_t(width) * height), std::vector<uint8_t>(768)};
  for (int i = 0; i < 256; ++i) {
    s.dac[size_t(i) * 3] = uint8_t(i % 64);
    s.dac[size_t(i) * 3 + 1] = uint8_t((i / 4) % 64);
    s.dac[size_t(i) * 3 + 2] = uint8_t((i * 7) % 64);
  }
  for (int y = 0; y < height; ++y) {
    // Indices stay within 0..22 and their DAC entries all differ in red. A step right adds 3 and a
    // step down adds 5 (mod 23), so sampling one pixel off shows a wrong colour.
    for (int x = 0; x < width; ++x) s.pixels[size_t(y) * width + x] = uint8_t((x * 3 + y * 5) % 23);
  }
  return s;
}

// Every pixel of `part` shows the colour of its source pixel.
void expect_picture(const DecodedSixel& d, const Source& src, const PixelScale& scale,
                    const PictureRect& part) {
  ASSERT_TRUE(d.ok) << d.why;
  ASSERT_EQ(d.width, part.width);
  ASSERT_EQ(d.height, part.height);
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      // The tables are indexed in the enlarged picture, while decoded pixels count from the part's
      // corner. For the part at 24,12 of a 32x20 source shown at 96x72, decoded pixel 0,0 looks up
      // column 24 and row 12, giving source pixel 8,3.
      int sx = scale.source_column[size_t(part.x + x)];
      int sy = scale.source_row[size_t(part.y + y)];
      uint8_t index = src.pixels[size_t(sy) * src.width + sx];
      int reg = d.pixels[size_t(y) * d.width + x];
      ASSERT_GE(reg, 0) << "no colour at " << x << "," << y;
      ASSERT_TRUE(d.colours.count(reg)) << "register " << reg << " not defined";
      for (int c = 0; c < 3; ++c) {
        // Colours are compared, not register numbers, because palette entries of equal colour may
        // share one register.
        ASSERT_EQ(d.colours.at(reg)[size_t(c)], sixel_percent(src.dac[index * 3u + c]))
            << "at " << x << "," << y;
      }
    }
  }
}

TEST(SixelEncode, PercentsAreDistinctForAll64Levels) {
  EXPECT_EQ(sixel_percent(0), 0);
  EXPECT_EQ(sixel_percent(63), 100);
  for (int v = 1; v < 64; ++v) EXPECT_GT(sixel_percent(uint8_t(v)), sixel_percent(uint8_t(v - 1)));
}

TEST(SixelEncode, NearestNeighbourTakesThePixelUnderEachCentre) {
  PixelScale scale{};
  prepare_pixel_scale(scale, 320, 200, 960, 600);
  // Pixel 2 has its centre at 2.5 / 3 = 0.83, still source column 0; pixel 3 at 3.5 / 3 = 1.17 is
  // in column 1.
  for (int x = 0; x < 960; ++x) ASSERT_EQ(scale.source_column[size_t(x)], x / 3);
  for (int y = 0; y < 600; ++y) ASSERT_EQ(scale.source_row[size_t(y)], y / 3);
  prepare_pixel_scale(scale, 320, 200, 800, 500);  // 2.5 times: columns shown 2, 3, 2, 3 times
  std::vector<int> shown(320);
  for (int x = 0; x < 800; ++x) shown[size_t(scale.source_column[size_t(x)])]++;
  for (int sx = 0; sx < 320; ++sx) ASSERT_TRUE(shown[size_t(sx)] == 2 || shown[size_t(sx)] == 3);
  EXPECT_EQ(scale.source_row.back(), 199);
}

struct ImageCase {
  const char* name;
  int source_width, source_height, width, height;
  // In coordinates of the enlarged picture, not of the source.
  PictureRect part;
};

TEST(SixelEncode, ImagesDecodeToTheEnlargedPicture) {
  const ImageCase cases[] = {
      {"whole, twice", 16, 10, 32, 20, {0, 0, 32, 20}},
      {"whole, height not a multiple of six", 16, 10, 40, 25, {0, 0, 40, 25}},
      {"a part inside", 32, 20, 96, 72, {24, 12, 30, 26}},
      {"a part at the right and bottom edges", 32, 20, 80, 50, {70, 44, 10, 6}},
      {"smaller than the source", 32, 20, 16, 11, {0, 0, 16, 11}},
      {"one pixel", 3, 3, 7, 5, {6, 4, 1, 1}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Source src = patterned(c.source_width, c.source_height);
    PixelScale scale{};
    prepare_pixel_scale(scale, c.source_width, c.source_height, c.width, c.height);
    SixelWork work{};
    std::string out;
    append_sixel_image(src.picture(), scale, c.part, work, out);
    expect_picture(decode_sixel(out), src, scale, c.part);
    // Again with the same work: the same bytes.
    std::string again;
    append_sixel_image(src.picture(), scale, c.part, work, again);
    EXPECT_EQ(again, out);
  }
}

TEST(SixelEncode, EntriesOfOneColourShareARegisterAndOnlyUsedColoursAreDefined) {
  Source src = patterned(12, 12);
  // The width of 12 is a multiple of 4, so the entries form vertical stripes and every band
  // contains all four.
  for (size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = uint8_t(10 + i % 4);
  // 10 and 12 become one colour, as two entries do when a fade reaches black.
  std::memcpy(&src.dac[12 * 3], &src.dac[10 * 3], 3);
  PixelScale scale{};
  prepare_pixel_scale(scale, 12, 12, 24, 24);
  SixelWork work{};
  std::string out;
  append_sixel_image(src.picture(), scale, {0, 0, 24, 24}, work, out);
  DecodedSixel d = decode_sixel(out);
  expect_picture(d, src, scale, {0, 0, 24, 24});
  EXPECT_EQ(d.colours.size(), 3u);  // 10 (also for 12), 11, 13
  EXPECT_TRUE(d.colours.count(10));
  EXPECT_FALSE(d.colours.count(12));
  EXPECT_EQ(d.colour_selections, 4 * 3);  // three colours in each of the four bands
}

TEST(SixelEncode, FlatAreasAreRunsAndABlackPictureIsTiny) {
  Source src = patterned(320, 200);
  std::fill(src.pixels.begin(), src.pixels.end(), uint8_t{0});
  PixelScale scale{};
  prepare_pixel_scale(scale, 320, 200, 1280, 960);
  SixelWork work{};
  std::string out;
  // At 9 bytes for each of 160 bands the picture takes 1440 bytes; the limit of 1984 leaves 544
  // for everything else.
  append_sixel_image(src.picture(), scale, {0, 0, 1280, 960}, work, out);
  // One colour, one run per band: "#0!1280~" and a "-" for each of the 160 bands.
  EXPECT_LT(out.size(), 160u * 12 + 64);
  EXPECT_NE(out.find("#0!1280~"), std::string::npos);
  expect_picture(decode_sixel(out), src, scale, {0, 0, 1280, 960});
}

}  // namespace
