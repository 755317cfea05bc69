// Which coding the encoder picks for each kind of change, checked on the bytes it writes.
#include <gtest/gtest.h>

#include "tests/encoder/model_player.h"
#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"

namespace {

// Each test encodes a few small frames in memory, parses the bytes back into records and chunks,
// and compares chunk types, sizes and sometimes raw data. A record turns the picture before it
// into its own, so record 1 shows how the second frame was coded, and one more record after the
// last frame leads back to the first. The suite runs once for each file kind, with the fixture
// supplying the type numbers that differ. Parsed chunks hold offsets into the encoded bytes, so
// the two are kept together.
struct Encoded {
  std::vector<uint8_t> bytes;
  ParsedFlic flic;
};

Encoded encode(const std::vector<FlicFrame>& frames, FlicKind kind) {
  Encoded e;
  // Non-fatal checks are needed here because a fatal assertion cannot be used in a function that
  // returns a value.
  EXPECT_EQ(encode_flic(frames, kind, 5, e.bytes), 0);
  std::string why;
  EXPECT_TRUE(parse_flic(e.bytes, e.flic, why)) << why;
  return e;
}

std::vector<uint16_t> types_of(const ParsedRecord& r) {
  std::vector<uint16_t> types;
  for (const ParsedChunk& c : r.chunk_list) types.push_back(c.type);
  return types;
}

std::vector<uint8_t> chunk_data(const Encoded& e, const ParsedChunk& c) {
  // The chunk size counts its own 6-byte header, so a size of 6 gives an empty vector.
  return {e.bytes.begin() + static_cast<long>(c.data_at),
          e.bytes.begin() + static_cast<long>(c.data_at + c.size - 6)};
}

class ChoiceByKind : public ::testing::TestWithParam<FlicKind> {
 protected:
  bool fli() const { return GetParam() == FlicKind::FLI; }
  uint16_t color_type() const { return fli() ? 11 : 4; }
  uint16_t delta_type() const { return fli() ? 12 : 7; }
};

TEST_P(ChoiceByKind, UnchangedFrameIsAnEmptyRecord) {
  FlicFrame a = solid_frame(20, 10, 3);
  pixel(a, 4, 4) = 9;
  Encoded e = encode({a, a, a}, GetParam());
  ASSERT_EQ(e.flic.records.size(), 4u);
  // Records 1 and 2 are the held frames and record 3 is the return to the first; each is a bare
  // 16-byte header.
  for (size_t i : {1u, 2u, 3u}) {
    EXPECT_EQ(e.flic.records[i].size, 16u) << "record " << i;
    EXPECT_EQ(e.flic.records[i].chunks, 0) << "record " << i;
  }
}

TEST_P(ChoiceByKind, PaletteOnlyChangeWritesOnlyTheChangedEntries) {
  FlicFrame a = solid_frame(8, 4, 1);
  FlicFrame b = a;
  set_entry(b, 1, 1, 2, 3);
  set_entry(b, 2, 4, 5, 6);
  set_entry(b, 6, 63, 62, 61);
  Encoded e = encode({a, b}, GetParam());
  const ParsedRecord& r = e.flic.records[1];
  ASSERT_EQ(types_of(r), std::vector<uint16_t>{color_type()});
  // FLI stores components as 0..63 and FLC stores them times four, so 63 is written as 63 or 252.
  int s = fli() ? 1 : 4;
  // A skip counts from the entry after the last one written: after 1..2 the position is 3, and
  // skip 3 reaches entry 6. The data is 15 bytes, which makes the record 16 + 6 + 15 = 37.
  std::vector<uint8_t> expected = {2, 0,                                            // packets
                                   1, 2, uint8_t(1 * s), uint8_t(2 * s), uint8_t(3 * s),
                                   uint8_t(4 * s), uint8_t(5 * s), uint8_t(6 * s),  // 1..2
                                   3, 1, uint8_t(63 * s), uint8_t(62 * s), uint8_t(61 * s)};
  EXPECT_EQ(chunk_data(e, r.chunk_list[0]), expected);
  EXPECT_EQ(r.size, 16u + 6u + expected.size());
}

TEST_P(ChoiceByKind, AllBlackPictureIsABlackChunk) {
  FlicFrame a = solid_frame(31, 7, 5);
  FlicFrame b = solid_frame(31, 7, 0);
  Encoded e = encode({a, b}, GetParam());
  const ParsedRecord& r = e.flic.records[1];
  ASSERT_EQ(types_of(r), std::vector<uint16_t>{13});
  EXPECT_EQ(r.chunk_list[0].size, 6u);
}

TEST_P(ChoiceByKind, SmallChangeIsADelta) {
  FlicFrame a = solid_frame(64, 40, 2);
  FlicFrame b = a;
  bar(b, 10, 20, 5, 2, 7);
  Encoded e = encode({a, b}, GetParam());
  EXPECT_EQ(types_of(e.flic.records[1]), std::vector<uint16_t>{delta_type()});
}

TEST_P(ChoiceByKind, WholeNewPictureOfRunsIsByteRun) {
  FlicFrame a = solid_frame(64, 40, 2);
  std::mt19937 rng(1);
  scatter(a, rng, 300, 200);
  FlicFrame b = solid_frame(64, 40, 9);
  // Every row is a single colour, so byte run needs 3 bytes a row, 120 in all. A FLI delta needs
  // at least 4 for a row that changes throughout, because it also stores a skip.
  for (int y = 0; y < 40; y += 2) bar(b, 0, y, 64, 1, 4);
  Encoded e = encode({a, b}, GetParam());
  EXPECT_EQ(types_of(e.flic.records[1]), std::vector<uint16_t>{15});
}

TEST_P(ChoiceByKind, NoiseIsLiteralInFlcAndByteRunInFli) {
  FlicFrame a = solid_frame(50, 30, 2);
  FlicFrame b = a;
  std::mt19937 rng(2);
  noise(b, rng);
  Encoded e = encode({a, b}, GetParam());
  // A 50-pixel row without runs costs 52 bytes as byte run and 53 as a FLI delta. Plain pixels
  // cost 50, but that chunk is expected for FLC alone.
  EXPECT_EQ(types_of(e.flic.records[1]), std::vector<uint16_t>{uint16_t(fli() ? 15 : 16)});
  if (!fli()) {
    EXPECT_EQ(e.flic.records[1].chunk_list[0].size, 6u + 50u * 30u);
  }
}

TEST_P(ChoiceByKind, PaletteAndPictureChangeGiveColourChunkFirst) {
  FlicFrame a = solid_frame(16, 16, 1);
  FlicFrame b = a;
  set_entry(b, 200, 9, 9, 9);
  pixel(b, 3, 3) = 200;
  Encoded e = encode({a, b}, GetParam());
  // The order matters: the new pixel uses entry 200, which must be set before the pixel is drawn.
  EXPECT_EQ(types_of(e.flic.records[1]), (std::vector<uint16_t>{color_type(), delta_type()}));
}

TEST_P(ChoiceByKind, FirstFrameCarriesTheWholePaletteAndPicture) {
  FlicFrame black = solid_frame(10, 10, 0);
  Encoded e = encode({black}, GetParam());
  const ParsedRecord& r = e.flic.records[0];
  ASSERT_EQ(types_of(r), (std::vector<uint16_t>{color_type(), 13}));
  std::vector<uint8_t> data = chunk_data(e, r.chunk_list[0]);
  ASSERT_EQ(data.size(), 2u + 2u + 768u);
  EXPECT_EQ(data[0], 1);  // one packet
  EXPECT_EQ(data[2], 0);  // skip 0
  EXPECT_EQ(data[3], 0);  // count 0: all 256 entries
  EXPECT_EQ(r.size, 16u + 6u + 772u + 6u);

  FlicFrame busy = solid_frame(10, 10, 4);
  Encoded e2 = encode({busy}, GetParam());
  // A first picture that is not black is byte run, since a delta would need an earlier picture.
  EXPECT_EQ(types_of(e2.flic.records[0]), (std::vector<uint16_t>{color_type(), 15}));
}

TEST_P(ChoiceByKind, RingFrameTurnsTheLastFrameIntoTheFirst) {
  FlicFrame a = solid_frame(12, 6, 1);
  FlicFrame b = a;
  pixel(b, 2, 2) = 3;
  set_entry(b, 7, 1, 1, 1);
  Encoded e = encode({a, b}, GetParam());
  ASSERT_EQ(e.flic.records.size(), 3u);
  EXPECT_EQ(types_of(e.flic.records[2]), (std::vector<uint16_t>{color_type(), delta_type()}));
  Encoded same = encode({a, b, a}, GetParam());
  // Here the last frame already equals the first, so the ring record has nothing to change.
  EXPECT_EQ(same.flic.records[3].size, 16u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChoiceByKind, ::testing::Values(FlicKind::FLI, FlicKind::FLC),
                         [](const auto& info) {
                           return info.param == FlicKind::FLI ? "FLI" : "FLC";
                         });

}  // namespace
