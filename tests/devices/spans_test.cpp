// Clipping and the span primitives on memory surfaces, with guard bytes around the picture so
// that a store outside it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/display.h"
#include "tests/support/case_names.h"

namespace {

// Each test draws into a buffer filled with one background value and then reads back what differs
// from it. A table row gives a call's arguments and the exact changes expected in one row of the
// picture. Comparing the total over the whole picture with the length of that list exposes stray
// stores in other rows, and the guard check exposes those just outside. ClipSpan checks the
// clipping arithmetic alone, without drawing. Test values must differ from the background, because
// a store of that same value goes unseen.
constexpr uint8_t BACKGROUND = 0xEE;
constexpr size_t GUARD = 64;

// The memory is guard, picture, guard: a 320x4 surface takes 64 + 1280 + 64 = 1408 bytes. memory
// has to stay declared before surface, since members are initialised in declaration order and
// surface is built on memory.data().
struct GuardedSurface {
  std::vector<uint8_t> memory;
  DisplaySurface surface;
  GuardedSurface(int16_t width, int16_t height)
      : memory(GUARD * 2 + static_cast<size_t>(width) * static_cast<size_t>(height), BACKGROUND),
        surface(memory_surface(memory.data() + GUARD, width, height)) {}
  // Copies one row out. Rows lie end to end, width bytes apart, and y is not checked, so it must
  // be within 0..height-1.
  std::vector<uint8_t> row(int y) const {
    const uint8_t* start = surface.pixels + static_cast<size_t>(y) * surface.width;
    return std::vector<uint8_t>(start, start + surface.width);
  }
  bool guards_intact() const {
    for (size_t i = 0; i < GUARD; ++i) {
      // Walks both guards at once from their outer ends inwards: i = 0 is the first and last byte
      // of the buffer, i = 63 the two bytes that touch the picture.
      if (memory[i] != BACKGROUND || memory[memory.size() - 1 - i] != BACKGROUND) return false;
    }
    return true;
  }
  // Columns of row y that differ from the background, as (column, value) pairs in order.
  std::vector<std::pair<int, int>> changed(int y) const {
    std::vector<std::pair<int, int>> out;
    const std::vector<uint8_t> r = row(y);
    for (int x = 0; x < surface.width; ++x) {
      if (r[static_cast<size_t>(x)] != BACKGROUND) out.emplace_back(x, r[static_cast<size_t>(x)]);
    }
    return out;
  }
  size_t changed_total() const {
    size_t n = 0;
    for (int y = 0; y < surface.height; ++y) n += changed(y).size();
    return n;
  }
};

struct ClipCase {
  int16_t x, y, count;
  // A result of 1 does not promise visible pixels: a span ending exactly at column 0 gives 1 with
  // a clipped count of 0.
  uint16_t result;
  int16_t clipped_x, clipped_count;  // what the caller holds afterwards
};

class ClipSpan : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipSpan, CutsToTheSurface) {
  const ClipCase c = GetParam();
  // One byte stands behind a 320x200 record, so this test relies on clip_span working from the
  // surface's dimensions and not touching its pixels.
  uint8_t pixels[1] = {};
  const DisplaySurface surface = memory_surface(pixels, 320, 200);
  int16_t x = c.x;
  const int16_t y = c.y;
  int16_t count = c.count;
  EXPECT_EQ(clip_span(surface, x, y, count), c.result);
  EXPECT_EQ(x, c.clipped_x);
  EXPECT_EQ(count, c.clipped_count);
}

// In the widest case the span runs from -10 to 390, and cutting it to 0..320 leaves a count of
// 320. In the last one 32760 + 100 = 32860, which is -32676 in 16 bits; the span must be refused
// with both values as they were.
INSTANTIATE_TEST_SUITE_P(
    Edges, ClipSpan,
    ::testing::Values(ClipCase{10, 5, 20, 1, 10, 20},       // inside: unchanged
                      ClipCase{-5, 0, 10, 1, 0, 5},         // left edge cuts 5
                      ClipCase{315, 0, 10, 1, 315, 5},      // right edge cuts 5
                      ClipCase{-5, 0, 5, 1, 0, 0},          // ends exactly at column 0
                      ClipCase{-6, 0, 5, 0, -6, 5},         // ends before column 0: untouched
                      ClipCase{0, -1, 10, 0, 0, 10},        // row above
                      ClipCase{0, 200, 10, 0, 0, 10},       // row below
                      ClipCase{0, 199, 10, 1, 0, 10},       // last row
                      ClipCase{320, 0, 1, 0, 320, 1},       // just right of the surface
                      ClipCase{319, 0, 1, 1, 319, 1},       // last column
                      ClipCase{10, 0, -3, 0, 10, -3},       // negative count
                      ClipCase{-10, 0, 400, 1, 0, 320},     // wider than the surface both ways
                      ClipCase{32760, 0, 100, 0, 32760, 100}),
                         [](const auto& info) {
                           const ClipCase& c = info.param;
                           // GoogleTest needs unique names within a suite, so two rows with the
                           // same x, y and count would clash.
                           return case_name("x " + std::to_string(c.x) + " y " + std::to_string(c.y) +
                                            " count " + std::to_string(c.count));
                         });  // end wraps negative

struct SpanCase {
  const char* name;
  int kind;  // 0 copy, 1 fill, 2 pairs
  int16_t x, y, count;
  std::vector<std::pair<int, int>> expected;  // changed (column, value) of row y
};

class SpanDrawing : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanDrawing, DrawsOnlyTheVisiblePart) {
  const SpanCase c = GetParam();
  GuardedSurface g(320, 4);
  // A whole row of source, so the compiler sees every store of the inlined copy within it.
  uint8_t source[320];
  // Each of the first 256 bytes equals its index, so a copied value tells which source byte it
  // came from: at x = -5 column 0 must show 5, not 0.
  for (int i = 0; i < 320; ++i) source[i] = static_cast<uint8_t>(i);
  switch (c.kind) {
    case 0: copy_span(g.surface, c.x, c.y, source, c.count); break;
    case 1: fill_span(g.surface, c.x, c.y, 0x1207, c.count); break;
    // The count is in pairs, low byte first: 3 pairs of 0x0201 fill six columns with 1, 2, 1, 2,
    // 1, 2.
    default: fill_span_pairs(g.surface, c.x, c.y, 0x0201, c.count); break;
  }
  // For a y off the surface this picks the nearest real row, -1 giving 0 and 4 giving 3, which
  // keeps row() in range; the expected list is empty there.
  const int row = c.y < 0 ? 0 : (c.y >= 4 ? 3 : c.y);
  EXPECT_EQ(g.changed(row), c.expected) << c.name;
  EXPECT_EQ(g.changed_total(), c.expected.size()) << c.name;
  EXPECT_TRUE(g.guards_intact()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, SpanDrawing,
    ::testing::Values(
        SpanCase{"copy left edge takes source 5..9", 0, -5, 1, 10, {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}},
        SpanCase{"copy right edge", 0, 315, 2, 10, {{315, 0}, {316, 1}, {317, 2}, {318, 3}, {319, 4}}},
        SpanCase{"copy ending at column 0", 0, -5, 0, 5, {}},
        SpanCase{"copy before column 0", 0, -6, 0, 5, {}},
        SpanCase{"copy row above", 0, 0, -1, 10, {}},
        SpanCase{"copy row below", 0, 0, 4, 10, {}},
        SpanCase{"copy at width", 0, 320, 0, 3, {}},
        SpanCase{"copy last column", 0, 319, 3, 1, {{319, 0}}},
        SpanCase{"copy negative count", 0, 10, 0, -3, {}},
        SpanCase{"fill low byte only", 1, 2, 1, 3, {{2, 7}, {3, 7}, {4, 7}}},
        SpanCase{"fill left edge", 1, -2, 0, 3, {{0, 7}}},
        SpanCase{"fill right edge", 1, 318, 0, 5, {{318, 7}, {319, 7}}},
        SpanCase{"fill negative count", 1, 10, 0, -3, {}},
        SpanCase{"pairs whole", 2, 0, 0, 3, {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 2}}},
        SpanCase{"pairs right edge leaves odd count", 2, 317, 0, 3, {{317, 1}, {318, 2}, {319, 1}}},
        SpanCase{"pairs left edge odd cut", 2, -1, 0, 3, {{0, 2}, {1, 1}, {2, 2}, {3, 1}, {4, 2}}},
        SpanCase{"pairs left edge even cut", 2, -2, 0, 3, {{0, 1}, {1, 2}, {2, 1}, {3, 2}}},
        SpanCase{"pairs both edges", 2, -1, 0, 161, [] {
                   std::vector<std::pair<int, int>> v;
                   // 161 pairs from x = -1 cover columns -1 to 320, so one pixel is lost at either
                   // end. Column 0 therefore gets the second half of the first pair, and even
                   // columns hold 2.
                   for (int x = 0; x < 320; ++x) v.emplace_back(x, x % 2 == 0 ? 2 : 1);
                   return v;
                 }()},
        SpanCase{"pairs none", 2, 5, 0, 0, {}}),
                         CaseNameField());

struct PixelCase {
  int16_t x, y;
  bool drawn;
};

class PutPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PutPixel, DrawsOnlyOnTheSurface) {
  const PixelCase c = GetParam();
  GuardedSurface g(320, 200);
  put_pixel(g.surface, c.x, c.y, 0x0155);
  EXPECT_EQ(g.changed_total(), c.drawn ? 1u : 0u);
  if (c.drawn) {
    EXPECT_EQ(g.row(c.y)[static_cast<size_t>(c.x)], 0x55);
  }
  EXPECT_TRUE(g.guards_intact());
}

// Without a check on x, (320, 0) would land on column 0 of row 1, inside the picture, where only
// the count of changed pixels shows it. (-1, 0) would land in the leading guard.
INSTANTIATE_TEST_SUITE_P(Corners, PutPixel,
                         ::testing::Values(PixelCase{319, 199, true}, PixelCase{0, 0, true},
                                           PixelCase{320, 0, false}, PixelCase{0, 200, false},
                                           PixelCase{-1, 0, false}, PixelCase{0, -1, false}),
                         [](const auto& info) {
                           return case_name("x " + std::to_string(info.param.x) + " y " +
                                            std::to_string(info.param.y));
                         });

TEST(LargeSurface, RowsBeyondSixtyFourKilobytesLandInTheirPlace) {
  // 640 x 480 is 307,200 bytes: a row offset formed in 16 bits would wrap into the top rows.
  GuardedSurface g(640, 480);
  // Row 479 starts at 479 * 640 = 306,560, which cut to 16 bits is 44,416, inside row 69. The
  // other rows used here, 110, 200 and 300, also start past 65,535.
  fill_span(g.surface, 630, 479, 9, 20);
  put_pixel(g.surface, 1, 300, 4);
  const uint8_t source[3] = {7, 8, 9};
  copy_span(g.surface, 0, 200, source, 3);
  fill_span_pairs(g.surface, 638, 110, 0x0605, 2);
  EXPECT_EQ(g.changed(479), (std::vector<std::pair<int, int>>{
                                {630, 9}, {631, 9}, {632, 9}, {633, 9}, {634, 9},
                                {635, 9}, {636, 9}, {637, 9}, {638, 9}, {639, 9}}));
  EXPECT_EQ(g.changed(300), (std::vector<std::pair<int, int>>{{1, 4}}));
  EXPECT_EQ(g.changed(200), (std::vector<std::pair<int, int>>{{0, 7}, {1, 8}, {2, 9}}));
  EXPECT_EQ(g.changed(110), (std::vector<std::pair<int, int>>{{638, 5}, {639, 6}}));
  // The sum of the four lists, 10 + 1 + 3 + 2, so a pixel that strayed into another row fails
  // here.
  EXPECT_EQ(g.changed_total(), 16u);
  EXPECT_TRUE(g.guards_intact());
}

TEST(SurfaceSize, AccessorsReportTheRecord) {
  uint8_t pixels[1] = {};
  // Width and height differ so that swapped accessors would fail.
  const DisplaySurface surface = memory_surface(pixels, 123, 45);
  EXPECT_EQ(surface_width(surface), 123);
  EXPECT_EQ(surface_height(surface), 45);
}

}  // namespace
