/*
 * Checks a little-endian cursor over a byte array: takes move it forward, and trying to pass the
 * end parks it there, sets exhausted and makes takes yield zero.
 */
#include <gtest/gtest.h>

#include "flic/read_position.h"

namespace {

TEST(ReadPosition, TakesLittleEndianValuesInOrder) {
  const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
  ReadPosition at = read_position(bytes, sizeof bytes);
  EXPECT_EQ(take_byte(at), 0x01);
  EXPECT_EQ(take_word(at), 0x1234);
  EXPECT_EQ(take_dword(at), 0x12345678u);
  EXPECT_EQ(take_signed_byte(at), -1);
  EXPECT_FALSE(at.exhausted);
  EXPECT_EQ(bytes_left(at), 0u);
}

TEST(ReadPosition, ReadPastTheEndYieldsZeroAndExhausts) {
  const uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
  ReadPosition at = read_position(bytes, sizeof bytes);
  advance(at, 2);
  // One byte is left for a two-byte word, so the value is dropped and the offset still moves from
  // 2 to 3.
  EXPECT_EQ(take_word(at), 0) << "a word cut short is not half a word";
  EXPECT_TRUE(at.exhausted);
  EXPECT_EQ(at.offset, 3u);
  EXPECT_EQ(take_byte(at), 0);
  EXPECT_EQ(at.offset, 3u);
}

TEST(ReadPosition, AdvanceStopsAtTheEnd) {
  const uint8_t bytes[4] = {};
  ReadPosition at = read_position(bytes, sizeof bytes);
  // Landing exactly on the end doesn't exhaust the position; going past it does.
  advance(at, 4);
  EXPECT_FALSE(at.exhausted);
  EXPECT_EQ(at.offset, 4u);
  ReadPosition far = position_after(read_position(bytes, 4), 0xFFFFFFFF);
  EXPECT_TRUE(far.exhausted);
  EXPECT_EQ(far.offset, 4u);
}

}  // namespace
