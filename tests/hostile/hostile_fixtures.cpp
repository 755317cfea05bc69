/*
 * Builds the table of damaged flic files and the result each one must give. Small builders
 * assemble headers, frames and chunks whose sizes and counts may disagree with the bytes that
 * follow. Each row pairs such a file with its open and play results and, where something should
 * change, a function that edits an ExpectedScreen. Those functions work through the expect_
 * helpers or write the DAC bytes directly. Five functions make the rows for headers, frames,
 * chunks, colours and pixels, and hostile_fixtures joins them in that order.
 */
#include "tests/hostile/hostile_fixtures.h"

#include <algorithm>
#include <climits>

#include "flic/chunks.h"

namespace {

constexpr uint16_t FLI = 0xAF11;
constexpr uint16_t FLC = 0xAF12;

Bytes header_of(uint16_t magic, uint16_t frames, int16_t width, int16_t height, uint32_t speed) {
  FlicHeaderFields fields;
  fields.magic = magic;
  fields.frames = frames;
  fields.width = width;
  fields.height = height;
  fields.speed = speed;
  return flic_header(fields);
}

// The frame count goes into the header as given and is not taken from `records`, so the two can
// disagree: frames_65535 passes 65535 with a single record.
Bytes flic_of(uint16_t magic, uint16_t frames, int16_t width, int16_t height,
              const std::vector<Bytes>& records, uint32_t speed = 7) {
  FlicHeaderFields fields;
  fields.magic = magic;
  fields.frames = frames;
  fields.width = width;
  fields.height = height;
  fields.speed = speed;
  return flic_file(fields, records);
}

// The picture is 8 by 4, so columns 0 to 7 and rows 0 to 3 are inside it. The expectations below
// count on that width.
Bytes fli(uint16_t frames, const std::vector<Bytes>& records) {
  return flic_of(FLI, frames, 8, 4, records);
}
Bytes flc(uint16_t frames, const std::vector<Bytes>& records) {
  return flic_of(FLC, frames, 8, 4, records);
}

// The minimum matters because resize would otherwise pad a shorter file with zeros instead of
// leaving it as it is.
Bytes cut(Bytes bytes, size_t length) {
  bytes.resize(std::min(bytes.size(), length));
  return bytes;
}

// Writes the 16-bit fields first and the raw bytes of `tail` after them. Negative fields are given
// as their bit pattern, such as 0xFFFF for -1.
Bytes words(std::initializer_list<unsigned> values, const Bytes& tail = {}) {
  Bytes out;
  for (unsigned v : values) put_u16(out, v);
  put_bytes(out, tail);
  return out;
}

// DELTA_FLI data that sets flic pixel (x, 0) to `value`.
Bytes marker_data(uint8_t x, uint8_t value) { return words({0, 1}, {1, x, 1, value}); }
Bytes marker_chunk(uint8_t x, uint8_t value) {
  return chunk(CHUNK_DELTA_FLI, marker_data(x, value));
}
Bytes marker_frame(uint8_t x, uint8_t value) { return frame_record({marker_chunk(x, value)}); }
// The frame size is true, 16 header bytes plus the body, while the chunk count is whatever the
// caller claims.
Bytes frame_of(uint16_t chunks, const Bytes& body) {
  return frame_record_raw(static_cast<int32_t>(16 + body.size()), 0xF1FA, chunks, body);
}

Bytes sequence(size_t count, uint8_t (*value)(size_t)) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = value(i);
  return out;
}
// The remainder keeps values in the DAC's range of 0 to 63: index 13 gives 65 % 64 = 1. As 5 and
// 64 share no factor, a value returns only after 64 steps.
uint8_t six_bit_ramp(size_t i) { return static_cast<uint8_t>(i * 5 % 64); }
// Wraps at 256. In a picture 400 wide, row 50 starts at index 20000 with 225 and row 51 at 20400
// with 209, so a picture shifted by one row would not match.
uint8_t byte_ramp(size_t i) { return static_cast<uint8_t>(i * 7 + 1); }
uint8_t counting(size_t i) { return static_cast<uint8_t>(i + 1); }

// A picture chunk of each kind that reads the flic's size, for the size rows.
Bytes every_size_reading_chunk() {
  // The data is right for an 8 by 4 picture: each line is a run of eight 3s, and the literal holds
  // 32 bytes. The rows using it put a zero or negative size in the header and expect nothing
  // drawn.
  Bytes byte_run;
  for (int line = 0; line < 4; ++line) put_bytes(byte_run, {0, 8, 3});
  return frame_record({chunk(CHUNK_BYTE_RUN, byte_run), chunk(CHUNK_BLACK, {}),
                       chunk(CHUNK_LITERAL, Bytes(32, 9))});
}

// What the fixtures leave behind.
void marker_0_1(ExpectedScreen& s) { expect_pixel(s, 0, 0, 1); }
void markers_0_1_and_1_2(ExpectedScreen& s) {
  expect_pixel(s, 0, 0, 1);
  expect_pixel(s, 1, 0, 2);
}
void markers_1_2_3(ExpectedScreen& s) { expect_row(s, 0, 0, {1, 2, 3}); }
// Starting at minus the origin makes the rectangle begin at the screen's own corner: with origin_x
// -40, x starts at 40 and lands on column 0.
void whole_screen_black(ExpectedScreen& s) {
  expect_rect(s, -s.origin_x, -s.origin_y, 320, 200, 0);
}

// The file is cut 400 bytes into the chunk. Its 6-byte header and 4 bytes of packet count, skip
// and colour count leave 390 colour bytes, or 130 entries. The other 126 entries are expected to
// be black.
void palette_cut_at_390(ExpectedScreen& s) {
  for (int i = 0; i < 768; ++i)
    s.dac[static_cast<size_t>(i)] = i < 390 ? six_bit_ramp(static_cast<size_t>(i)) : 0;
}
// The data holds 51 * 400 + 100 bytes, which is rows 0 to 50 and 100 pixels of row 51. Centring a
// 300-line picture on 200 lines puts row 50 at the top of the screen, so these two rows are all
// that shows. expect_pixel drops the columns that fall off the sides.
void literal_rows_50_and_51(ExpectedScreen& s) {
  for (int c = 0; c < 400; ++c)
    expect_pixel(s, c, 50, byte_ramp(50 * 400 + static_cast<size_t>(c)));
  for (int c = 0; c < 100; ++c)
    expect_pixel(s, c, 51, byte_ramp(51 * 400 + static_cast<size_t>(c)));
}
void literal_row_and_a_half(ExpectedScreen& s) {
  expect_row(s, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  expect_row(s, 0, 1, {9, 10, 11, 12});
}
// Entry numbers wrap after 255: k = 5 sets entry 255 to 6, and k = 6 sets entry 0 to 7.
void entries_250_to_3(ExpectedScreen& s) {
  for (int k = 0; k < 10; ++k) {
    const auto v = static_cast<uint8_t>(k + 1);
    expect_colour(s, (250 + k) % 256, v, v, v);
  }
}
void all_256_entries(ExpectedScreen& s) {
  for (int i = 0; i < 768; ++i)
    s.dac[static_cast<size_t>(i)] = six_bit_ramp(static_cast<size_t>(i));
}
// The file's 8-bit colours are divided by 4 for the DAC: 255, 0, 128 become 63, 0, 32, and 4, 8,
// 12 become 1, 2, 3.
void entries_0_and_1_of_256(ExpectedScreen& s) {
  expect_colour(s, 0, 63, 0, 32);
  expect_colour(s, 1, 1, 2, 3);
}
// Rows 4 to 9 lie below the 4-line picture but are still expected, since they are on the screen.
void ten_delta_flc_rows(ExpectedScreen& s) {
  for (int y = 0; y < 10; ++y)
    expect_row(s, 0, y, {static_cast<uint8_t>(y + 1), static_cast<uint8_t>(y + 1)});
}
void marker_only(ExpectedScreen& s) { expect_pixel(s, 3, 0, 9); }
void second_delta_flc_row(ExpectedScreen& s) { expect_row(s, 0, 1, {6, 7}); }
// The word 0x8005 puts 5 in the last column, 7. The 0xFFFF after it is then taken as a packet
// count, not a line skip. The first packet writes 1, 2 at column 0, and the second skips one
// column and writes 3, 4 at column 3.
void last_pixel_and_two_packets(ExpectedScreen& s) {
  expect_pixel(s, 7, 0, 5);
  expect_row(s, 0, 0, {1, 2});
  expect_row(s, 3, 0, {3, 4});
}
void broken_byte_run_line(ExpectedScreen& s) { expect_row(s, 0, 0, {7, 7, 7, 1, 2}); }
void first_frame_delta(ExpectedScreen& s) { expect_row(s, 3, 2, {4, 4, 4}); }

std::vector<HostileFixture> header_fixtures() {
  const Bytes two_frames = fli(2, {marker_frame(0, 1), marker_frame(1, 2)});
  const Bytes full_palette =
      frame_record({chunk(CHUNK_COLOR_64, full_palette_data(sequence(768, six_bit_ramp)))});
  Bytes flc_at_header =
      header_of(FLC, 1, 8, 4, 7);  // frame1_offset 0: the header is read as frame 1
  // A sound frame follows the header, yet the row expects nothing drawn, so a player that ignored
  // the zero offset and started here would be noticed.
  put_bytes(flc_at_header, marker_frame(0, 1));
  FlicHeaderFields far_fields;
  far_fields.magic = FLC;
  far_fields.frames = 1;
  far_fields.width = 8;
  far_fields.height = 4;
  far_fields.frame1_offset = 0x7FFFFFFF;
  // Width and height repeat the header's fields, or are 0 where the file is too short to hold
  // them. An error while playing does not undo earlier frames: frames_65535 expects both
  // RESULT_BAD_FRAME and the first frame's pixel.
  return {
      {"nothing_behind_the_image", {}, 0, 0, RESULT_NOT_FLIC, 0, nullptr},
      {"shorter_than_the_header", cut(two_frames, 3), 0, 0, RESULT_NOT_FLIC, 0, nullptr},
      {"cut_inside_the_header", cut(two_frames, 20), 8, 4, 0, RESULT_BAD_FRAME, nullptr},
      {"cut_inside_a_frame_header", cut(two_frames, 128 + 5), 8, 4, 0, RESULT_BAD_FRAME, nullptr},
      {"cut_inside_a_chunk", cut(fli(1, {full_palette}), 128 + 16 + 400), 8, 4, 0, 0,
       palette_cut_at_390},
      {"width_zero", flic_of(FLI, 1, 0, 4, {every_size_reading_chunk()}), 0, 4, 0, 0, nullptr},
      {"height_zero", flic_of(FLI, 1, 8, 0, {every_size_reading_chunk()}), 8, 0, 0, 0, nullptr},
      {"width_negative", flic_of(FLI, 1, -8, 4, {every_size_reading_chunk()}), -8, 4, 0, 0,
       nullptr},
      {"width_negative_and_odd", flic_of(FLI, 1, -5, 4, {every_size_reading_chunk()}), -5, 4, 0, 0,
       nullptr},
      {"height_negative", flic_of(FLI, 1, 8, -4, {every_size_reading_chunk()}), 8, -4, 0, 0,
       nullptr},
      {"far_larger_than_the_screen",
       flic_of(FLI, 1, 32767, 32767, {frame_record({chunk(CHUNK_BLACK, {})})}), 32767, 32767, 0, 0,
       whole_screen_black},
      {"larger_than_the_screen_literal_short",
       flic_of(FLC, 1, 400, 300,
               {frame_record({chunk(CHUNK_LITERAL, sequence(51 * 400 + 100, byte_ramp))})}),
       400, 300, 0, 0, literal_rows_50_and_51},
      {"no_frames", fli(0, {marker_frame(0, 1)}), 8, 4, 0, 0, nullptr},
      {"frames_65535", fli(65535, {marker_frame(0, 1)}), 8, 4, 0, RESULT_BAD_FRAME, marker_0_1},
      {"speed_zero",
       flic_of(FLI, 3, 8, 4, {marker_frame(0, 1), marker_frame(1, 2), marker_frame(2, 3)}, 0), 8, 4,
       0, 0, markers_1_2_3},
      {"speed_near_2_to_the_32",
       flic_of(FLC, 2, 8, 4, {marker_frame(0, 1), marker_frame(1, 2)}, 0xFFFFFFFF), 8, 4, 0,
       RESULT_KEY_PRESSED, marker_0_1},
      {"flc_first_frame_at_the_header", flc_at_header, 8, 4, 0, RESULT_BAD_FRAME, nullptr},
      {"flc_first_frame_beyond_the_file", flic_file(far_fields, {marker_frame(0, 1)}), 8, 4, 0,
       RESULT_BAD_FRAME, nullptr},
  };
}

std::vector<HostileFixture> frame_fixtures() {
  // A size below 16, negative ones included, must still move the player on by the 16-byte header:
  // 0xFFFFFFF0 is -16, and the marker in the next record is expected. A size of 100000 is cut to
  // the data there is, while 0x7FFFFFF0 must fail for lack of memory.
  return {
      {"frame_size_below_16", fli(2, {frame_record_raw(10, 0xF1FA, 1, {}), marker_frame(0, 1)}), 8,
       4, 0, 0, marker_0_1},
      {"frame_size_beyond_the_file",
       fli(1, {frame_record_raw(100000, 0xF1FA, 1, marker_chunk(0, 1))}), 8, 4, 0, 0, marker_0_1},
      {"frame_size_beyond_the_memory",
       fli(1, {frame_record_raw(0x7FFFFFF0, 0xF1FA, 1, marker_chunk(0, 1))}), 8, 4, 0,
       RESULT_NO_MEMORY, nullptr},
      {"frame_size_near_2_to_the_32",
       fli(2, {frame_record_raw(static_cast<int32_t>(0xFFFFFFF0u), 0xF1FA, 1, {}),
               marker_frame(0, 1)}),
       8, 4, 0, 0, marker_0_1},
      {"frame_size_of_minus_2_to_the_31",
       fli(2, {frame_record_raw(INT32_MIN, 0xF1FA, 1, {}), marker_frame(0, 1)}), 8, 4, 0, 0,
       marker_0_1},
      {"frame_magic_wrong", fli(2, {marker_frame(0, 1), frame_record_raw(16, 0x1234, 0, {})}), 8, 4,
       0, RESULT_BAD_FRAME, marker_0_1},
      {"first_frame_is_a_delta",
       fli(1, {frame_record({chunk(CHUNK_DELTA_FLI, words({2, 1}, {1, 3, 0xFD, 4}))})}), 8, 4, 0, 0,
       first_frame_delta},
  };
}

std::vector<HostileFixture> chunk_fixtures() {
  const Bytes second = marker_chunk(1, 2);
  // With a bad size in the first chunk, its own pixel is expected but not the one from `second`.
  // Only chunk_sizes_exact expects both. As a signed 16-bit number the count 40000 is -25536, and
  // that row expects no chunk to be played.
  return {
      {"chunk_size_zero",
       fli(1, {frame_of(2, concat({chunk_sized(0, CHUNK_DELTA_FLI, marker_data(0, 1)), second}))}),
       8, 4, 0, 0, marker_0_1},
      {"chunk_size_below_6",
       fli(1, {frame_of(2, concat({chunk_sized(3, CHUNK_DELTA_FLI, marker_data(0, 1)), second}))}),
       8, 4, 0, 0, marker_0_1},
      {"chunk_size_beyond_the_frame",
       fli(1,
           {frame_of(2, concat({chunk_sized(5000, CHUNK_DELTA_FLI, marker_data(0, 1)), second}))}),
       8, 4, 0, 0, marker_0_1},
      {"chunk_size_near_2_to_the_32",
       fli(1, {frame_of(2, concat({chunk_sized(0xFFFFFFFA, CHUNK_DELTA_FLI, marker_data(0, 1)),
                                   second}))}),
       8, 4, 0, 0, marker_0_1},
      {"chunk_sizes_exact", fli(1, {frame_of(2, concat({marker_chunk(0, 1), second}))}), 8, 4, 0, 0,
       markers_0_1_and_1_2},
      {"chunk_count_beyond_the_data", fli(1, {frame_of(500, marker_chunk(0, 1))}), 8, 4, 0, 0,
       marker_0_1},
      {"chunk_count_above_32767", fli(1, {frame_of(40000, marker_chunk(0, 1))}), 8, 4, 0, 0,
       nullptr},
      {"chunk_header_cut_short", fli(1, {frame_of(1, {12, 0, 0})}), 8, 4, 0, 0, nullptr},
  };
}

std::vector<HostileFixture> colour_fixtures() {
  // Data that runs out ends the chunk without an error. In colour_triples_cut_short 200 colours
  // are promised and two arrive whole, and the lone 9 after them must not change entry 2.
  return {
      {"colour_packet_past_entry_255",
       fli(1, {frame_record({chunk(
                  CHUNK_COLOR_64,
                  color_data({{250, 10, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,  5,  5,
                                         6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10}}}))})}),
       8, 4, 0, 0, entries_250_to_3},
      {"colour_packet_count_0_is_256",
       fli(1,
           {frame_record({chunk(CHUNK_COLOR_64, full_palette_data(sequence(768, six_bit_ramp)))})}),
       8, 4, 0, 0, all_256_entries},
      {"colour_chunk_of_no_packets",
       fli(1, {frame_record({chunk(CHUNK_COLOR_64, words({0}, {0, 0, 9, 9, 9}))})}), 8, 4, 0, 0,
       nullptr},
      {"colour_packets_beyond_the_data",
       flc(1, {frame_record({chunk(CHUNK_COLOR_256, words({3}, {0, 2, 255, 0, 128, 4, 8, 12}))})}),
       8, 4, 0, 0, entries_0_and_1_of_256},
      {"colour_triples_cut_short",
       flc(1, {frame_record(
                  {chunk(CHUNK_COLOR_256, words({1}, {0, 200, 255, 0, 128, 4, 8, 12, 9}))})}),
       8, 4, 0, 0, entries_0_and_1_of_256},
  };
}

std::vector<HostileFixture> pixel_fixtures() {
  Bytes ten_lines = words({1000});
  // Each line is one packet that skips nothing and copies one word, two pixels of value y. Ten
  // such lines stand behind a count of 1000.
  for (unsigned y = 1; y <= 10; ++y)
    put_bytes(ten_lines, words({1}, {0, 1, static_cast<uint8_t>(y), static_cast<uint8_t>(y)}));
  // Lines or columns off the screen must still use up their data, or what follows would be
  // misread. In the column skip row three packets each skip 255 columns, and the 6, 7 of the next
  // line must still land at its start.
  return {
      {"delta_flc_line_count_beyond_the_height",
       flc(1, {frame_record({chunk(CHUNK_DELTA_FLC, ten_lines)})}), 8, 4, 0, 0, ten_delta_flc_rows},
      {"delta_flc_line_skip_past_the_bottom",
       flc(1, {frame_record(
                  {chunk(CHUNK_DELTA_FLC, words({2, 0xC000, 1}, {0, 0xFF, 9, 9, 1, 0, 0xFF, 9, 9})),
                   marker_chunk(3, 9)})}),
       8, 4, 0, 0, marker_only},
      {"delta_flc_column_skip_past_the_row_end",
       flc(1, {frame_record(
                  {chunk(CHUNK_DELTA_FLC, words({2, 3}, {255, 0xFF, 5, 5, 255, 0xFF, 5, 5, 255,
                                                         0xFF, 5, 5, 1, 0, 0, 1, 6, 7}))})}),
       8, 4, 0, 0, second_delta_flc_row},
      {"delta_flc_last_pixel_then_top_bit_word",
       flc(1, {frame_record({chunk(CHUNK_DELTA_FLC,
                                   words({1, 0x8005, 0xFFFF}, {0, 1, 1, 2, 1, 0xFF, 3, 4}))})}),
       8, 4, 0, 0, last_pixel_and_two_packets},
      {"delta_flc_line_count_negative",
       flc(1, {frame_record({chunk(CHUNK_DELTA_FLC, words({0xFFFF, 1}, {0, 1, 9, 9}))})}), 8, 4, 0,
       0, nullptr},
      {"delta_fli_first_line_beyond_the_height",
       fli(1, {frame_record({chunk(CHUNK_DELTA_FLI, words({30000, 1}, {1, 0, 1, 9}))})}), 8, 4, 0,
       0, nullptr},
      {"delta_fli_negative_line_count",
       fli(1, {frame_record({chunk(CHUNK_DELTA_FLI, words({0, 0xFFFB}, {1, 0, 1, 9}))})}), 8, 4, 0,
       0, nullptr},
      {"byte_run_counts_all_zero", fli(1, {frame_record({chunk(CHUNK_BYTE_RUN, Bytes(200, 0))})}),
       8, 4, 0, 0, nullptr},
      {"byte_run_data_ends_mid_line",
       fli(1, {frame_record({chunk(CHUNK_BYTE_RUN, {0, 3, 7, 0xFE, 1, 2})})}), 8, 4, 0, 0,
       broken_byte_run_line},
      {"literal_shorter_than_the_picture",
       flc(1, {frame_record({chunk(CHUNK_LITERAL, sequence(12, counting))})}), 8, 4, 0, 0,
       literal_row_and_a_half},
  };
}

}  // namespace

// Both coordinates are tested before the index is formed. Without that, x = -1 on screen row 1
// would write the last pixel of row 0. `pixels` must already hold 320 * 200 bytes.
void expect_pixel(ExpectedScreen& screen, int x, int y, uint8_t value) {
  const int sx = screen.origin_x + x;
  const int sy = screen.origin_y + y;
  if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) return;
  screen.pixels[static_cast<size_t>(sy) * SCREEN_WIDTH + static_cast<size_t>(sx)] = value;
}

void expect_row(ExpectedScreen& screen, int x, int y, const std::vector<uint8_t>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    expect_pixel(screen, x + static_cast<int>(i), y, values[i]);
}

// A width or height of zero or less writes nothing.
void expect_rect(ExpectedScreen& screen, int x, int y, int width, int height, uint8_t value) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) expect_pixel(screen, x + c, y + r, value);
  }
}

// The entry is not checked, so the caller must keep it within 0 to 255, as entries_250_to_3 does
// with its remainder. Entry 255 fills bytes 765 to 767.
void expect_colour(ExpectedScreen& screen, int entry, uint8_t red, uint8_t green, uint8_t blue) {
  const auto at = static_cast<size_t>(entry) * 3;
  screen.dac[at] = red;
  screen.dac[at + 1] = green;
  screen.dac[at + 2] = blue;
}

std::vector<HostileFixture> hostile_fixtures() {
  std::vector<HostileFixture> all;
  for (auto part :
       {header_fixtures, frame_fixtures, chunk_fixtures, colour_fixtures, pixel_fixtures}) {
    // The rows are kept in a variable because begin and end must come from the same vector, and
    // each call of part() builds a new one.
    std::vector<HostileFixture> rows = part();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}
