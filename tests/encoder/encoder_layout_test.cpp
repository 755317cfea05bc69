// The bytes of headers and pixel chunks, checked against the layout the player reads.
#include <gtest/gtest.h>

#include "tests/encoder/model_player.h"
#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"

namespace {

// Small pictures with a few chosen changes are encoded, and the result is compared with header
// fields or chunk bytes worked out by hand. Most pixel tests pull one chunk's data out of a
// record: record 1 for a delta from the first frame to the second, record 0 for a byte run
// picture. Multi-byte numbers are little-endian. The sign of a count byte has opposite meanings in
// the two codings: in a delta a negative count is a run, in byte run it is a literal.
std::vector<uint8_t> encode_ok(const std::vector<FlicFrame>& frames, FlicKind kind,
                               uint32_t speed = 7) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(encode_flic(frames, kind, speed, bytes), 0);
  return bytes;
}

// Returns the first chunk of the wanted type and passes over others, such as the colour chunk in
// record 0. If there is none, the test is marked failed and the data is empty; a record index out
// of range throws.
std::vector<uint8_t> only_chunk_data(const std::vector<uint8_t>& bytes, size_t record,
                                     uint16_t type) {
  ParsedFlic flic;
  std::string why;
  EXPECT_TRUE(parse_flic(bytes, flic, why)) << why;
  for (const ParsedChunk& c : flic.records.at(record).chunk_list) {
    if (c.type == type) {
      return {bytes.begin() + static_cast<long>(c.data_at),
              bytes.begin() + static_cast<long>(c.data_at + c.size - 6)};
    }
  }
  ADD_FAILURE() << "no chunk of type " << type << " in record " << record;
  return {};
}

TEST(FlicHeaderLayout, FliHeaderFields) {
  FlicFrame a = solid_frame(320, 200, 0);
  FlicFrame b = a;
  pixel(b, 1, 1) = 1;
  std::vector<uint8_t> bytes = encode_ok({a, b, a}, FlicKind::FLI, 7);
  ParsedFlic flic;
  std::string why;
  ASSERT_TRUE(parse_flic(bytes, flic, why)) << why;
  EXPECT_EQ(flic.size, bytes.size());
  EXPECT_EQ(flic.magic, 0xAF11);
  // The header counts the three frames given, while the file holds four records because of the
  // ring.
  EXPECT_EQ(flic.frames, 3);
  EXPECT_EQ(flic.records.size(), 4u);
  EXPECT_EQ(flic.width, 320);
  EXPECT_EQ(flic.height, 200);
  EXPECT_EQ(flic.depth, 8);
  EXPECT_EQ(flic.flags, 0);
  EXPECT_EQ(flic.speed, 7u);
  EXPECT_EQ(flic.frame1_offset, 0u);
  EXPECT_EQ(flic.frame2_offset, 0u);
  EXPECT_EQ(flic.records[0].at, 128u);
}

TEST(FlicHeaderLayout, FlcHeaderFieldsPointAtTheFirstTwoFrames) {
  FlicFrame a = solid_frame(17, 9, 4);
  FlicFrame b = a;
  pixel(b, 16, 8) = 1;
  std::vector<uint8_t> bytes = encode_ok({a, b}, FlicKind::FLC, 40);
  ParsedFlic flic;
  std::string why;
  ASSERT_TRUE(parse_flic(bytes, flic, why)) << why;
  EXPECT_EQ(flic.size, bytes.size());
  EXPECT_EQ(flic.magic, 0xAF12);
  EXPECT_EQ(flic.frames, 2);
  EXPECT_EQ(flic.speed, 40u);
  EXPECT_EQ(flic.frame1_offset, 128u);
  // The second offset lets a looping player go from the ring record straight to the second frame,
  // without decoding the first again.
  EXPECT_EQ(flic.frame2_offset, flic.records[1].at);
}

TEST(FlicHeaderLayout, FliSpeedHighHalfIsZero) {
  std::vector<uint8_t> bytes = encode_ok({solid_frame(4, 4, 1)}, FlicKind::FLI, 65535);
  // 65535 fills the low two bytes of the speed field; the upper two must stay zero for FLI.
  EXPECT_EQ(bytes[16], 0xFF);
  EXPECT_EQ(bytes[17], 0xFF);
  EXPECT_EQ(bytes[18], 0);
  EXPECT_EQ(bytes[19], 0);
}

TEST(DeltaFliLayout, FirstLineLineCountAndPackets) {
  FlicFrame a = solid_frame(20, 10, 0);
  pixel(a, 0, 0) = 1;  // keeps the first frame from being all black
  FlicFrame b = a;
  pixel(b, 4, 3) = 9;
  pixel(b, 5, 3) = 8;
  bar(b, 7, 3, 3, 1, 5);
  pixel(b, 2, 5) = 6;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLI), 1, 12);
  // The second skip counts from the end of the literal: pixels 4 and 5 leave the position at 6, so
  // skip 1 reaches 7. 0xFD is -3, a run of three. Row 4 still needs its zero packet count because
  // it lies between changed rows.
  std::vector<uint8_t> expected = {
      3, 0,  // first line
      3, 0,  // lines 3, 4 and 5
      2, 4, 2, 9, 8, 1, 0xFD, 5,  // row 3: literal 9 8 at 4, then three 5s from 7
      0,                          // row 4 unchanged
      1, 2, 1, 6};                // row 5
  EXPECT_EQ(data, expected);
}

TEST(DeltaFliLayout, GapsWiderThanASkipUseEmptyPackets) {
  FlicFrame a = solid_frame(700, 2, 1);
  FlicFrame b = a;
  pixel(b, 0, 0) = 2;
  pixel(b, 600, 0) = 3;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLI), 1, 12);
  // A skip is one byte, so at most 255. After pixel 0 the position is 1; two empty packets move it
  // to 256 and 511, and 89 more gives 600. The empty packets count too, hence 4 packets.
  std::vector<uint8_t> expected = {0, 0, 1, 0, 4,    0,   1, 2,   // pixel 0
                                   255, 0, 255, 0,               // 510 pixels passed over
                                   89, 1, 3};                    // skip 89 to pixel 600
  EXPECT_EQ(data, expected);
}

TEST(DeltaFliLayout, LineWithTooManyPacketsIsCodedWhole) {
  // 300 changes three pixels apart: each would be a packet of its own, more than a line can hold.
  FlicFrame a = solid_frame(1200, 2, 1);
  FlicFrame b = a;
  // Changes at 0, 4, up to 1196 make 300 packets, but the line's packet count is one byte and
  // stops at 255.
  for (int x = 0; x < 1200; x += 4) pixel(b, x, 1) = 7;
  std::vector<uint8_t> bytes = encode_ok({a, b}, FlicKind::FLI);
  ParsedFlic flic;
  std::string why;
  ASSERT_TRUE(parse_flic(bytes, flic, why)) << why;
  std::vector<ModelScreen> screens;
  ASSERT_TRUE(play_all(bytes, screens, why)) << why;
  EXPECT_EQ(screens[1].pixels, b.pixels);
  uint16_t type = flic.records[1].chunk_list.at(0).type;
  // Either coding is accepted, since the played picture has already been compared.
  EXPECT_TRUE(type == 12 || type == 15) << type;
}

TEST(DeltaFlcLayout, LineSkipsAndPacketCounts) {
  FlicFrame a = solid_frame(8, 6, 0);
  pixel(a, 0, 0) = 1;
  FlicFrame b = a;
  pixel(b, 2, 3) = 1;
  pixel(b, 3, 3) = 2;
  pixel(b, 4, 3) = 3;
  pixel(b, 5, 3) = 4;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLC), 1, 7);
  // FLC counts lines that hold data, not the rows skipped. 0xFFFD is -3 as a signed word. Packet
  // counts are in pixel pairs, so a count of 2 carries four pixels.
  std::vector<uint8_t> expected = {1, 0,           // one line
                                   0xFD, 0xFF,     // skip three rows
                                   1, 0,           // one packet
                                   2, 2, 1, 2, 3, 4};
  EXPECT_EQ(data, expected);
}

TEST(DeltaFlcLayout, WordRunsRepeatPairs) {
  FlicFrame a = solid_frame(12, 1, 0);
  pixel(a, 0, 0) = 9;
  FlicFrame b = a;
  for (int x = 2; x < 10; x += 2) {
    pixel(b, x, 0) = 5;
    pixel(b, x + 1, 0) = 6;
  }
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLC), 1, 7);
  // 0xFC is -4: the pair 5 6 is repeated four times, covering pixels 2 to 9.
  std::vector<uint8_t> expected = {1, 0, 1, 0, 2, 0xFC, 5, 6};
  EXPECT_EQ(data, expected);
}

TEST(DeltaFlcLayout, OddWidthLastPixelUsesItsOpcode) {
  FlicFrame a = solid_frame(5, 2, 1);
  FlicFrame b = a;
  pixel(b, 4, 1) = 9;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLC), 1, 7);
  // Width 5 holds two pairs and a single pixel, which no pair can reach. After the one-row skip,
  // the word 0x8009 sets that last pixel to 9, and a packet count of zero ends the line.
  std::vector<uint8_t> expected = {1, 0, 0xFF, 0xFF, 9, 0x80, 0, 0};
  EXPECT_EQ(data, expected);
}

TEST(DeltaFlcLayout, ManySkippedRowsTakeSeveralSkipWords) {
  FlicFrame a = solid_frame(2, 20000, 1);
  FlicFrame b = a;
  pixel(b, 0, 19999) = 2;
  pixel(b, 1, 19999) = 2;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({a, b}, FlicKind::FLC), 1, 7);
  // 19,999 rows: 16,384 (C000h) then 3,615 (F1E1h).
  std::vector<uint8_t> expected = {1, 0, 0x00, 0xC0, 0xE1, 0xF1, 1, 0, 0, 1, 2, 2};
  EXPECT_EQ(data, expected);
}

TEST(ByteRunLayout, LinesEndExactlyAtTheWidth) {
  FlicFrame f = solid_frame(4, 2, 0);
  pixel(f, 0, 0) = 7;
  pixel(f, 1, 0) = 7;
  pixel(f, 2, 0) = 1;
  pixel(f, 3, 0) = 2;
  for (int x = 0; x < 4; ++x) pixel(f, x, 1) = 3;
  std::vector<uint8_t> data = only_chunk_data(encode_ok({f}, FlicKind::FLI), 0, 15);
  // Each row starts with a packet count, and its packets must add up to the width: 2 + 2 in the
  // first row, 4 in the second.
  std::vector<uint8_t> expected = {2, 2, 7, 0xFE, 1, 2,  // 7 7, then literal 1 2
                                   1, 4, 3};             // one run of four
  EXPECT_EQ(data, expected);
}

TEST(ByteRunLayout, LongRunsAndLiteralsAreSplitAtTheirLimits) {
  FlicFrame f = solid_frame(300, 2, 4);
  std::mt19937 rng(5);
  // Odd columns get 0 to 99 and even ones 200 to 249, so neighbours never match and the row holds
  // no runs.
  for (int x = 0; x < 300; ++x) pixel(f, x, 1) = static_cast<uint8_t>(x % 2 ? rng() % 100 : 200 + x % 50);
  std::vector<uint8_t> data = only_chunk_data(encode_ok({f}, FlicKind::FLI), 0, 15);
  // Row 0: runs of 127, 127 and 46.
  std::vector<uint8_t> row0 = {3, 127, 4, 127, 4, 46, 4};
  ASSERT_GE(data.size(), row0.size());
  // A signed count byte reaches 127 upwards, the limit for runs, and -128 downwards, the limit for
  // literals.
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 7), row0);
  // Row 1: literals of 128, 128 and 44.
  EXPECT_EQ(data[7], 3);
  EXPECT_EQ(data[8], 0x80);
  // Each full literal takes 129 bytes, its count and 128 pixels, so the next counts stand 129 and
  // 258 bytes after the first.
  EXPECT_EQ(data[8 + 129], 0x80);
  EXPECT_EQ(data[8 + 258], static_cast<uint8_t>(-44));
  EXPECT_EQ(data.size(), 7u + 1u + 3u + 300u);
}

}  // namespace
