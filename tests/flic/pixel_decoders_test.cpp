// The pixel chunk decoders on hand-made chunk data: what each draws, and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flic/chunks.h"
#include "flic/pixel_decoders.h"
#include "tests/flic/guarded_surface.h"
#include "tests/support/flic_writer.h"

namespace {

// The flic and the surface have separate sizes and the origin may be negative, so one table covers
// both decoding and clipping. `data` is the chunk's content without its header, since the handler
// is called directly.
struct DecoderCase {
  std::string name;
  ChunkHandler handler;
  int16_t flic_width, flic_height, origin_x, origin_y;
  int16_t surface_width, surface_height;
  Bytes data;
  std::vector<Pixel> expected;  // every pixel that changes, row by row
};

class PixelDecoders : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(PixelDecoders, DrawExactlyTheCodedPixels) {
  const DecoderCase c = GetParam();
  GuardedSurface g(c.surface_width, c.surface_height);
  const FlicPlacement placement = placement_for(c.flic_width, c.flic_height, c.origin_x, c.origin_y);
  c.handler(read_position(c.data.data(), static_cast<uint32_t>(c.data.size())), placement, g.surface);
  // The comparison covers the whole surface, so a pixel too many fails as surely as one missing. A
  // pixel drawn in the background colour 0xEE would not be noticed, so case data has to avoid that
  // value.
  EXPECT_EQ(g.changed(), c.expected);
  EXPECT_TRUE(g.guards_intact());
}

std::string case_name(const ::testing::TestParamInfo<DecoderCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
    // because isalnum is undefined for negative char values. Two names that differ only in
    // replaced characters would collide.
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Takes `head` by value and returns it, so calls can be nested, and the innermost word comes first
// in the data. with_word(with_word({}, 1), 0xFFFD) gives 1, 0, 0xFD, 0xFF.
Bytes with_word(Bytes head, unsigned word, Bytes tail = {}) {
  put_u16(head, word);
  put_bytes(head, tail);
  return head;
}

// Consecutive byte values that wrap from 255 to 0. sequence(1, 128) ends at 0x80.
Bytes sequence(int first, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>((first + i) & 0xFF));
  return out;
}

// Widens the bytes because row_of and Pixel hold int values.
std::vector<int> ints(const Bytes& bytes) { return std::vector<int>(bytes.begin(), bytes.end()); }

// Each line begins with one byte that the decoder passes over, whether it is 0 or 0x55; the line
// ends once its pixels reach the flic's width. A positive count repeats the next byte and a
// negative one copies that many: 2, 7 gives 7 7 and 0xFE, 1, 2 gives 1 2, which fills a width of
// 4. A run that overshoots the width is drawn whole, and the next line still starts at the left.
// Pixels clipped away still use up their data, so a literal starting at column -2 shows its third
// byte at column 0.
INSTANTIATE_TEST_SUITE_P(
    ByteRun, PixelDecoders,
    ::testing::Values(
        DecoderCase{"run_then_literal_fills_the_line", decode_byte_run, 4, 2, 0, 0, 8, 3,
                    {0x55, 2, 7, 0xFE, 1, 2, /* line 2 */ 0x55, 4, 9},
                    join({row_of(0, 0, {7, 7, 1, 2}), row_of(0, 1, {9, 9, 9, 9})})},
        DecoderCase{"run_past_the_flic_edge_is_drawn_whole", decode_byte_run, 4, 2, 1, 0, 8, 2,
                    {0, 5, 3, /* line 2 */ 0, 0xFC, 1, 2, 3, 4},
                    join({row_of(1, 0, {3, 3, 3, 3, 3}), row_of(1, 1, {1, 2, 3, 4})})},
        DecoderCase{"count_minus_128_takes_128_bytes", decode_byte_run, 130, 1, 0, 0, 130, 1,
                    concat({{0, 0x80}, sequence(1, 128), {2, 6}}),
                    join({row_of(0, 0, ints(sequence(1, 128))), row_of(128, 0, {6, 6})})},
        DecoderCase{"count_zero_uses_its_value_byte", decode_byte_run, 2, 1, 0, 0, 2, 1,
                    {0, 0, 9, 2, 4}, row_of(0, 0, {4, 4})},
        DecoderCase{"clipped_at_the_surface_edges", decode_byte_run, 6, 2, -2, 1, 4, 2,
                    {0, 6, 5, /* row 2 falls below */ 0, 6, 8},
                    row_of(0, 1, {5, 5, 5, 5})},
        DecoderCase{"literal_clipped_left_keeps_positions", decode_byte_run, 4, 1, -2, 0, 4, 1,
                    {0, 0xFC, 1, 2, 3, 4}, row_of(0, 0, {3, 4})},
        DecoderCase{"height_zero_reads_nothing", decode_byte_run, 4, 0, 0, 0, 4, 1,
                    {0, 4, 1}, {}},
        // A line whose columns all lie on the surface is decoded ahead of the row; only what
        // the data held reaches the row.
        DecoderCase{"data_ending_inside_a_literal_draws_what_is_there", decode_byte_run, 8, 2, 0,
                    0, 8, 2, {0, 2, 5, 0xFC, 1, 2}, row_of(0, 0, {5, 5, 1, 2})},
        DecoderCase{"data_ending_after_a_run_leaves_the_rest_of_the_line", decode_byte_run, 8, 1,
                    0, 0, 8, 1, {0, 3, 7, 0}, row_of(0, 0, {7, 7, 7})},
        DecoderCase{"runs_of_up_to_127_pixels", decode_byte_run, 200, 1, 0, 0, 200, 1,
                    {0, 127, 1, 73, 2},
                    [] {
                      std::vector<Pixel> v;
                      // Columns 0 to 126 come from the run of 127, the longest a signed count byte
                      // allows, and the other 73 from the second run.
                      for (int x = 0; x < 200; ++x) v.push_back({x, 0, x < 127 ? 1 : 2});
                      return v;
                    }()},
        DecoderCase{"run_past_the_surface_edge_is_cut", decode_byte_run, 4, 1, 4, 0, 8, 1,
                    {0, 6, 9}, row_of(4, 0, {9, 9, 9, 9})},
        DecoderCase{"literal_past_the_surface_edge_is_cut", decode_byte_run, 4, 1, 4, 0, 6, 1,
                    {0, 0xFC, 1, 2, 3, 4}, row_of(4, 0, {1, 2})}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    DeltaFli, PixelDecoders,
    ::testing::Values(
        DecoderCase{"worked_example", decode_delta_fli, 12, 6, 0, 0, 12, 6,
                    {3, 0, 1, 0, 2, 4, 2, 9, 9, 1, 0xFD, 5},
                    join({row_of(4, 3, {9, 9}), row_of(7, 3, {5, 5, 5})})},
        DecoderCase{"line_count_zero_changes_nothing", decode_delta_fli, 8, 4, 0, 0, 8, 4,
                    {0, 0, 0, 0, 1, 0, 1, 5}, {}},
        DecoderCase{"line_count_negative_changes_nothing", decode_delta_fli, 8, 4, 0, 0, 8, 4,
                    {0, 0, 0xFF, 0xFF, 1, 0, 1, 5}, {}},
        DecoderCase{"empty_line_leaves_its_row", decode_delta_fli, 4, 3, 0, 0, 4, 3,
                    {0, 0, 2, 0, 0, 1, 1, 1, 7},
                    row_of(1, 1, {7})},
        DecoderCase{"origin_and_skip_place_the_packets", decode_delta_fli, 4, 2, 2, 1, 8, 4,
                    {1, 0, 1, 0, 2, 0, 1, 1, 1, 0xFF, 3},
                    join({row_of(2, 2, {1}), row_of(4, 2, {3})})},
        DecoderCase{"first_line_below_the_surface_draws_nothing", decode_delta_fli, 4, 2, 0, 0, 4,
                    2, {9, 0, 1, 0, 1, 0, 0xFE, 3}, {}},
        DecoderCase{"packet_across_the_surface_edge_is_cut", decode_delta_fli, 8, 2, 0, 0, 6, 2,
                    {0, 0, 2, 0, /* line 0 */ 2, 4, 0xFC, 3, 0, 1, 8, /* line 1 */ 1, 1, 2, 4, 5},
                    join({row_of(4, 0, {3, 3}), row_of(1, 1, {4, 5})})},
        DecoderCase{"data_ending_inside_a_literal_draws_what_is_there", decode_delta_fli, 8, 1, 0,
                    0, 8, 1, {0, 0, 1, 0, 1, 1, 4, 6, 7}, row_of(1, 0, {6, 7})},
        DecoderCase{"run_without_its_value_draws_nothing", decode_delta_fli, 8, 1, 0, 0, 8, 1,
                    {0, 0, 1, 0, 2, 0, 0xFF, 4, 2, 0xFD}, row_of(0, 0, {4})},
        DecoderCase{"literal_across_the_right_edge_keeps_what_fits", decode_delta_fli, 8, 1, 0, 0,
                    6, 1, {0, 0, 1, 0, 2, 4, 3, 7, 8, 9, 0, 0xFF, 5}, row_of(4, 0, {7, 8})}),
    case_name);

// After the line count, each line opens with words told apart by their top bits. 11 is a line
// skip, so 0xFFFD moves down 3; 10 carries the last pixel, so 0x8009 puts 9 in the flic's last
// column; other words are the packet count, as 0x4000 shows. Packet counts are in words of two
// pixels: 2 copies four bytes and 0xFE repeats one word twice. Skips do not use up a line: in
// skips_move_down_without_using_a_line the two lines land on rows 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    DeltaFlc, PixelDecoders,
    ::testing::Values(
        DecoderCase{"line_skip_then_packet", decode_delta_flc, 8, 5, 0, 0, 8, 5,
                    with_word(with_word(with_word({}, 1), 0xFFFD), 1, {2, 2, 1, 2, 3, 4}),
                    row_of(2, 3, {1, 2, 3, 4})},
        DecoderCase{"replicated_word", decode_delta_flc, 8, 1, 0, 0, 8, 1,
                    with_word(with_word({}, 1), 1, {0, 0xFE, 5, 6}), row_of(0, 0, {5, 6, 5, 6})},
        DecoderCase{"last_pixel_then_no_packets", decode_delta_flc, 5, 2, 0, 0, 8, 2,
                    with_word(with_word(with_word({}, 1), 0x8009), 0), row_of(4, 0, {9})},
        DecoderCase{"last_pixel_before_the_line_packets", decode_delta_flc, 5, 1, 0, 0, 5, 1,
                    with_word(with_word(with_word({}, 1), 0x8009), 1, {0, 2, 1, 2, 3, 4}),
                    row_of(0, 0, {1, 2, 3, 4, 9})},
        DecoderCase{"line_count_zero_reads_nothing_more", decode_delta_flc, 4, 2, 0, 0, 4, 2,
                    with_word(with_word({}, 0), 1, {0, 1, 5, 5}), {}},
        DecoderCase{"packet_count_zero_ends_the_line", decode_delta_flc, 4, 2, 0, 0, 4, 2,
                    with_word(with_word(with_word({}, 2), 0), 1, {1, 1, 8, 8}),
                    row_of(1, 1, {8, 8})},
        DecoderCase{"packet_count_with_top_bits_01", decode_delta_flc, 4, 1, 0, 0, 4, 1,
                    with_word(with_word({}, 1), 0x4000, {0, 1, 7, 8}), row_of(0, 0, {7, 8})},
        DecoderCase{"count_minus_128_replicates_256_pixels", decode_delta_flc, 260, 1, 0, 0, 260,
                    1, with_word(with_word({}, 1), 1, {0, 0x80, 1, 2}),
                    [] {
                      std::vector<Pixel> v;
                      // A count of 0x80 is -128, so 128 words of 1, 2 fill 256 columns and the
                      // last 4 of the 260 keep the background.
                      for (int x = 0; x < 256; ++x) v.push_back({x, 0, x % 2 == 0 ? 1 : 2});
                      return v;
                    }()},
        DecoderCase{"replicated_word_clipped_odd_at_the_left", decode_delta_flc, 6, 1, -1, 0, 6,
                    1, with_word(with_word({}, 1), 1, {0, 0xFD, 1, 2}),
                    row_of(0, 0, {2, 1, 2, 1, 2})},
        DecoderCase{"skips_move_down_without_using_a_line", decode_delta_flc, 2, 6, 0, 0, 2, 6,
                    with_word(with_word(with_word(with_word(with_word({}, 2), 0xFFFE), 1,
                                                  {0, 0xFF, 3, 3}),
                                        0xFFFF),
                              1, {1, 0xFF, 4, 4}),
                    join({row_of(0, 2, {3, 3}), row_of(1, 4, {4})})},
        DecoderCase{"literal_words_cut_by_the_data", decode_delta_flc, 8, 1, 0, 0, 8, 1,
                    with_word(with_word({}, 1), 1, {0, 2, 1, 2, 3}), row_of(0, 0, {1, 2, 3})},
        DecoderCase{"replicated_word_across_the_right_edge", decode_delta_flc, 8, 1, 0, 0, 5, 1,
                    with_word(with_word({}, 1), 1, {2, 0xFE, 1, 2}), row_of(2, 0, {1, 2, 1})},
        DecoderCase{"literal_words_across_the_right_edge", decode_delta_flc, 8, 1, 0, 0, 5, 1,
                    with_word(with_word({}, 1), 2, {0, 1, 6, 6, 0, 2, 1, 2, 3, 4}),
                    row_of(0, 0, {6, 6, 1, 2, 3})},
        DecoderCase{"replicated_word_cut_by_the_data_draws_nothing", decode_delta_flc, 8, 1, 0, 0,
                    8, 1, with_word(with_word({}, 1), 2, {0, 1, 6, 6, 0, 0xFE, 5}),
                    row_of(0, 0, {6, 6})}),
    case_name);

// Black takes no data and gets its extent from the placement alone: 5 columns from -2 leave
// columns 0 to 2. A literal wider than the surface must step by the flic's width in its source.
// With 6 columns from -1 on a surface of 4, row 0 shows bytes 1 to 4 and row 1 starts again at
// byte 6.
INSTANTIATE_TEST_SUITE_P(
    BlackAndLiteral, PixelDecoders,
    ::testing::Values(
        DecoderCase{"black_fills_only_the_flic_rectangle", decode_black, 5, 2, 10, 20, 18, 24, {},
                    join({row_of(10, 20, {0, 0, 0, 0, 0}), row_of(10, 21, {0, 0, 0, 0, 0})})},
        DecoderCase{"black_clipped_at_the_left", decode_black, 5, 1, -2, 0, 4, 1, {},
                    row_of(0, 0, {0, 0, 0})},
        DecoderCase{"literal_rows_in_order", decode_literal, 3, 2, 1, 1, 5, 4,
                    {1, 2, 3, 4, 5, 6}, join({row_of(1, 1, {1, 2, 3}), row_of(1, 2, {4, 5, 6})})},
        DecoderCase{"literal_wider_than_the_surface", decode_literal, 6, 2, -1, 0, 4, 2,
                    {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16},
                    join({row_of(0, 0, {2, 3, 4, 5}), row_of(0, 1, {12, 13, 14, 15})})}),
    case_name);

TEST(Literal, FullScreenFlicFillsMode13hMemoryInOrder) {
  GuardedSurface g(320, 200);
  Bytes data(64000);
  // The pattern repeats every 251 bytes, which does not divide the row of 320, so neighbouring
  // rows differ and a row drawn in the wrong place is caught.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
  decode_literal(read_position(data.data(), 64000), placement_for(320, 200, 0, 0), g.surface);
  // Compared byte by byte and not through changed(), because the pattern contains 238, the
  // background value.
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(g.surface.pixels[i], data[i]) << "byte " << i;
  EXPECT_TRUE(g.guards_intact());
}

// A flic of 340 columns placed at -10 shows its columns 10 to 329 and loses 10 on each side. Pixel
// (0, 1) must be source byte 350; stepping by the 320 visible columns would give byte 330 instead.
TEST(Literal, WideFlicShowsItsMiddleColumnsAndStepsWholeRows) {
  GuardedSurface g(320, 3);
  Bytes data(340 * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 253);
  decode_literal(read_position(data.data(), static_cast<uint32_t>(data.size())),
                 placement_for(340, 3, -10, 0), g.surface);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(g.at(x, y), data[static_cast<size_t>(y * 340 + x + 10)]) << x << "," << y;
    }
  }
}

TEST(Black, OddWidthClearsTheLastColumnToo) {
  GuardedSurface g(7, 1);
  // The read position is empty and has no buffer behind it, so the decoder must not touch its
  // data. With 7 columns, a fill that worked only in pairs would leave column 6 as it was.
  decode_black(read_position(nullptr, 0), placement_for(7, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {0, 0, 0, 0, 0, 0, 0}));
}

TEST(LargeSurface, DecodersDrawAFlicOfItsOwnSize) {
  // 640 x 480 does not fit in one 64 KB segment; rows below 102 would land wrong in 16 bits.
  GuardedSurface g(640, 480);
  Bytes picture(640 * 480);
  // Each row holds stretches of 16 equal pixels, which gives the byte-run encoder runs to code,
  // and the row number shifts the values so that neighbouring rows differ.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i / 640 + i % 640 / 16) & 0x7F);
  const FlicPlacement placement = placement_for(640, 480, 0, 0);
  const Bytes run = byte_run_data(picture.data(), 640, 480);
  decode_byte_run(read_position(run.data(), static_cast<uint32_t>(run.size())), placement, g.surface);
  // A round trip: the picture is encoded by byte_run_data and must come back pixel for pixel.
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), g.surface.pixels));
  Bytes delta;
  put_u16(delta, 479);
  put_u16(delta, 1);
  put_bytes(delta, {1, 0xFF - 0, 0x81, 0x33});  // packet: skip 255, 127 pixels of colour 33h
  decode_delta_fli(read_position(delta.data(), static_cast<uint32_t>(delta.size())), placement, g.surface);
  // The picture has values 110 to 118 in these columns, so finding 0x33 proves that the delta drew
  // them. The skip byte 0xFF must be read as 255 and not as -1, while the count 0x81 is -127.
  for (int x = 255; x < 255 + 127; ++x) ASSERT_EQ(g.at(x, 479), 0x33) << x;
  // The column just before the packet must still show the picture, since a delta leaves skipped
  // pixels alone.
  EXPECT_EQ(g.at(254, 479), picture[479 * 640 + 254]);
  EXPECT_TRUE(g.guards_intact());
}

}  // namespace
