// The sizes --max-output takes and the way messages give sizes.
#include <gtest/gtest.h>

#include "tools/flictool/command_line.h"

namespace {

struct SizeCase {
  const char* text;
  bool good;
  // Compared only where `good` is true.
  uint64_t bytes;
};

TEST(ByteSize, DigitsWithAPowerOf1024) {
  // The largest size accepted is 2^63: 8388608T is 2^23 * 2^40, which just fits, while one more T
  // or one more byte is refused. Suffixes are matched whole, so 2GB passes but 2Gb does not.
  const SizeCase cases[] = {
      {"0", true, 0},
      {"100", true, 100},
      {"1K", true, 1024},
      {"1k", true, 1024},
      {"3M", true, 3 << 20},
      {"2G", true, uint64_t{2} << 30},
      {"2GiB", true, uint64_t{2} << 30},
      {"2GB", true, uint64_t{2} << 30},
      {"4T", true, uint64_t{4} << 40},
      {"8388608T", true, uint64_t{1} << 63},
      {"9223372036854775808", true, uint64_t{1} << 63},
      {"9223372036854775809", false, 0},
      {"8388609T", false, 0},
      {"18446744073709551616", false, 0},
      {"", false, 0},
      {"G", false, 0},
      {"-1", false, 0},
      {"1.5G", false, 0},
      {"2X", false, 0},
      {"2Gb", false, 0},
      {"2GiBs", false, 0},
      {" 2G", false, 0},
  };
  for (const SizeCase& c : cases) {
    // 77 is a marker: a refused text must leave the output as it was, not set it to 0.
    uint64_t bytes = 77;
    EXPECT_EQ(parse_byte_size(c.text, bytes), c.good) << c.text;
    EXPECT_EQ(bytes, c.good ? c.bytes : 77) << c.text;
  }
}

TEST(ByteSize, TextInTheLargestUnitWithThreeFigures) {
  EXPECT_EQ(byte_size_text(0), "0 bytes");
  EXPECT_EQ(byte_size_text(1023), "1023 bytes");
  EXPECT_EQ(byte_size_text(1024), "1.00 KiB");
  EXPECT_EQ(byte_size_text(1600), "1.56 KiB");
  // 65535 * 64768 is 4,244,570,880 bytes, or 3.953 GiB, cut to three figures.
  EXPECT_EQ(byte_size_text(uint64_t{65535} * (320 * 200 + 768)), "3.95 GiB");
  EXPECT_EQ(byte_size_text(uint64_t{128} << 20), "128 MiB");
  EXPECT_EQ(byte_size_text(uint64_t{45} << 40), "45.0 TiB");
  // One byte short of 16 EiB, so the text is rounded up.
  EXPECT_EQ(byte_size_text(UINT64_MAX), "16.0 EiB");
}

}  // namespace
