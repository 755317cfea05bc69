// Chunk data whose counts lead past the frame body, or that would loop without end if believed.
// Every frame here is decoded from a body followed by poison bytes in the same buffer: a decoder
// that read past the body would draw poison, and one that wrote past the surface would break
// the guards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flic/chunks.h"
#include "tests/flic/guarded_surface.h"
#include "tests/support/flic_writer.h"
#include "tests/support/machine_fixture.h"

namespace {

// Differs from BACKGROUND, so a poison byte drawn as a pixel appears in changed().
constexpr uint8_t POISON = 0x77;

// One frame body with its claimed chunk count, the flic's size and place, and the pixels that may
// change. The surface is always 8 x 4, so a case can make the flic far larger than what it is
// drawn on.
struct HostileCase {
  std::string name;
  uint16_t chunks;  // the frame's chunk count
  Bytes body;
  int16_t flic_width, flic_height, origin_x, origin_y;
  std::vector<Pixel> expected;  // what it draws on an 8 x 4 surface
};

class HostileChunks : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileChunks, StayInsideTheBodyAndTheSurface) {
  const HostileCase c = GetParam();
  ScopedTestMachine m;
  // The palette starts at zero so that a poison value found there afterwards can only have come
  // from the decoding.
  std::fill(std::begin(m->dac.rgb), std::end(m->dac.rgb), 0);
  GuardedSurface g(8, 4);
  Bytes buffer = c.body;
  // The poison sits directly behind the body in the same allocation, so reading too far gives
  // wrong output instead of a crash. The decoder is told the length of the body alone.
  buffer.resize(c.body.size() + 4096, POISON);
  // The frame's size stays 0 here; the end of the body is given by the read position passed to
  // decode_frame_chunks.
  FrameHeader frame{};
  frame.magic = 0xF1FA;
  frame.chunks = c.chunks;
  const FlicPlacement placement = placement_for(c.flic_width, c.flic_height, c.origin_x, c.origin_y);
  decode_frame_chunks(placement, frame, read_position(buffer.data(), static_cast<uint32_t>(c.body.size())),
                      g.surface);
  EXPECT_EQ(g.changed(), c.expected);
  EXPECT_TRUE(g.guards_intact());
  // A palette component has six bits, so 0x77 stored unscaled would appear as 0x37.
  for (uint8_t v : m->dac.rgb) ASSERT_NE(v, POISON & 0x3F) << "a colour came from past the body";
}

std::string case_name(const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; }

// Writes each value as two bytes, low byte first, and then the tail unchanged. words({0, 1}, {1,
// 0}) gives 0, 0, 1, 0, 1, 0.
Bytes words(std::initializer_list<unsigned> values, Bytes tail = {}) {
  Bytes out;
  for (unsigned v : values) put_u16(out, v);
  put_bytes(out, tail);
  return out;
}

// The cases fix that data present before the cut is still drawn. A literal of 8 (0xF8) with three
// bytes left draws those three, whereas a run or replicated word without its full value draws
// nothing. In the last-pixel case, 0x8004 puts 4 in column 7, and the following 0xFFFF is then
// taken as a packet count: its one packet draws 3 and 4 before the data ends. A chunk size of
// 0xFFFFFFF0 swallows the black chunk behind it, so 1 and 2 stay on the surface.
INSTANTIATE_TEST_SUITE_P(
    Counts, HostileChunks,
    ::testing::Values(
        HostileCase{"byte_run_counts_all_zero", 1, chunk(CHUNK_BYTE_RUN, Bytes(200, 0)), 8, 4, 0, 0,
                    {}},
        HostileCase{"byte_run_height_beyond_the_data", 1, chunk(CHUNK_BYTE_RUN, {0, 8, 1}), 8, 30000,
                    0, 0, row_of(0, 0, {1, 1, 1, 1, 1, 1, 1, 1})},
        HostileCase{"byte_run_literal_cut_short", 1, chunk(CHUNK_BYTE_RUN, {0, 0xF8, 1, 2, 3}), 8,
                    4, 0, 0, row_of(0, 0, {1, 2, 3})},
        HostileCase{"byte_run_run_without_its_value", 1, chunk(CHUNK_BYTE_RUN, {0, 2, 4, 5}), 8, 4,
                    0, 0, row_of(0, 0, {4, 4})},
        HostileCase{"byte_run_of_an_enormous_flic", 1, chunk(CHUNK_BYTE_RUN, {0, 0x7F, 6}), 32767,
                    32767, -100, -100, {}},
        HostileCase{"delta_fli_line_count_beyond_the_data", 1,
                    chunk(CHUNK_DELTA_FLI, words({0, 32767}, {1, 0, 1, 3})), 8, 4, 0, 0,
                    row_of(0, 0, {3})},
        HostileCase{"delta_fli_packet_count_beyond_the_data", 1,
                    chunk(CHUNK_DELTA_FLI, words({1, 1}, {255, 1, 2, 9, 9})), 8, 4, 0, 0,
                    row_of(1, 1, {9, 9})},
        HostileCase{"delta_fli_literal_cut_short", 1,
                    chunk(CHUNK_DELTA_FLI, words({0, 1}, {1, 0, 100, 5, 6})), 8, 4, 0, 0,
                    row_of(0, 0, {5, 6})},
        HostileCase{"delta_fli_words_cut_short", 1, chunk(CHUNK_DELTA_FLI, {2, 0, 1}), 8, 4, 0, 0,
                    {}},
        HostileCase{"delta_flc_last_pixel_then_a_count_with_its_top_bit_set", 1,
                    chunk(CHUNK_DELTA_FLC, words({1, 0x8004, 0xFFFF}, {0, 0xFF, 3, 4})), 8, 4, 0, 0,
                    join({row_of(0, 0, {3, 4}), row_of(7, 0, {4})})},
        HostileCase{"delta_flc_line_count_beyond_the_data", 1,
                    chunk(CHUNK_DELTA_FLC, words({32767, 0})), 8, 4, 0, 0, {}},
        HostileCase{"delta_flc_line_skips_until_the_data_ends", 1,
                    chunk(CHUNK_DELTA_FLC, [] {
                      Bytes b = words({5});
                      // Each 0xC000 is -16384, a skip of 16384 lines that uses up none of the 5
                      // lines promised. Only the end of the data can stop this loop, and by then
                      // the row has moved down by 16,384,000, far beyond 16 bits.
                      for (int i = 0; i < 1000; ++i) put_u16(b, 0xC000);
                      return b;
                    }()),
                    8, 4, 0, 0, {}},
        HostileCase{"delta_flc_packet_count_beyond_the_data", 1,
                    chunk(CHUNK_DELTA_FLC, words({1, 0x3FFF}, {0, 1, 1, 2, 0, 2, 3})), 8, 4, 0, 0,
                    row_of(0, 0, {1, 2, 3})},
        HostileCase{"delta_flc_replicated_word_cut_short", 1,
                    chunk(CHUNK_DELTA_FLC, words({1, 1}, {0, 0xFE, 7})), 8, 4, 0, 0, {}},
        HostileCase{"literal_beyond_the_data", 1, chunk(CHUNK_LITERAL, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                    8, 4, 0, 0, join({row_of(0, 0, {1, 2, 3, 4, 5, 6, 7, 8}), row_of(0, 1, {9, 10})})},
        HostileCase{"literal_negative_width", 1, chunk(CHUNK_LITERAL, {1, 2}), -5, 4, 0, 0, {}},
        HostileCase{"color_packet_count_beyond_the_data", 1,
                    chunk(CHUNK_COLOR_64, words({300}, {0, 2, 1, 1, 1, 2, 2, 2, 0, 0})), 8, 4, 0, 0,
                    {}},
        HostileCase{"color_triples_cut_short", 1, chunk(CHUNK_COLOR_256, words({1}, {0, 0, 4, 4})),
                    8, 4, 0, 0, {}},
        HostileCase{"chunk_size_beyond_the_body_before_another_chunk", 2,
                    concat({chunk_sized(0xFFFFFFF0, CHUNK_LITERAL, {1, 2}), chunk(CHUNK_BLACK, {})}),
                    2, 1, 0, 0, row_of(0, 0, {1, 2})},
        HostileCase{"chunk_count_beyond_the_chunks", 32767,
                    concat({chunk(CHUNK_LITERAL, {1, 2}), chunk(CHUNK_DELTA_FLI, words({0, 1}, {1, 1, 1, 6}))}),
                    2, 1, 0, 0, row_of(0, 0, {1, 6})},
        HostileCase{"chunk_size_zero_repeated", 32767, chunk_sized(0, CHUNK_LITERAL, {3, 4}), 2, 1,
                    0, 0, row_of(0, 0, {3, 4})},
        HostileCase{"body_shorter_than_a_chunk_header", 3, {1, 2, 3}, 8, 4, 0, 0, {}}),
    case_name);

}  // namespace
