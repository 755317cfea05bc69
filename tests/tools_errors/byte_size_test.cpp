// The sizes --max-output takes and the way messages give sizes.
#include <gtest/gtest.h>

#include "tools/flictool/command_line.h"

namespace {

struct SizeCase {
  const char* text;
  bool good;
  // Compared only when `good` is true; the refused cases carry a 0 that is not looked at.
  uint64_t bytes;
};

TEST(ByteSize, DigitsWithAPowerOf1024) {
  // 8388608T is 2^23 times 2^40, exactly 2^63, the largest size taken; one more is refused,
  // written in bytes or in T. 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits. A
  // suffix may end in B or iB, but not in a small b.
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
    // 77 is no case's size, so it shows that a refused text leaves the caller's value untouched.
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
  // The product is 4,244,570,880, too large for an int, so the first factor is widened; divided by
  // 2^30 it is 3.953.
  EXPECT_EQ(byte_size_text(uint64_t{65535} * (320 * 200 + 768)), "3.95 GiB");
  EXPECT_EQ(byte_size_text(uint64_t{128} << 20), "128 MiB");
  EXPECT_EQ(byte_size_text(uint64_t{45} << 40), "45.0 TiB");
  // One byte short of 16 EiB, which rounds up to 16.0.
  EXPECT_EQ(byte_size_text(UINT64_MAX), "16.0 EiB");
}

// --max-pixels takes a count or WIDTHxHEIGHT, --max-work a count; neither takes 0, and a value
// past what a signed 64-bit count holds is the most there is.
struct LimitCase {
  Limit limit;
  const char* text;
  bool good;
  uint64_t value;
};

TEST(LimitValue, CountsAndSizes) {
  // 0x100 must not pass as hexadecimal 256. 4294967296x2 is refused although its product would
  // fit, so a side has a bound of its own. 8388608T, which parse_byte_size gives as 2^63, comes
  // out here as INT64_MAX.
  const LimitCase cases[] = {
      {Limit::PIXELS, "8192x8192", true, uint64_t{8192} * 8192},
      {Limit::PIXELS, "8Kx8K", true, uint64_t{8192} * 8192},
      {Limit::PIXELS, "64M", true, uint64_t{64} << 20},
      {Limit::PIXELS, "1", true, 1},
      {Limit::PIXELS, "0", false, 0},
      {Limit::PIXELS, "0x100", false, 0},
      {Limit::PIXELS, "100x", false, 0},
      {Limit::PIXELS, "x100", false, 0},
      {Limit::PIXELS, "4294967296x2", false, 0},
      {Limit::PIXELS, "2147483647x2147483647", true, uint64_t{2147483647} * 2147483647},
      {Limit::WORK, "16G", true, uint64_t{16} << 30},
      {Limit::WORK, "8388608T", true, uint64_t{INT64_MAX}},
      {Limit::WORK, "100x100", false, 0},
      {Limit::WORK, "0", false, 0},
      {Limit::OUTPUT, "0", true, 0},
      {Limit::OUTPUT, "2X", false, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t value = 77;
    // Null means success; otherwise the text returned is shown if the case fails, and the value
    // must still be 77.
    const char* wanted = parse_limit(c.limit, c.text, value);
    EXPECT_EQ(wanted == nullptr, c.good) << (wanted != nullptr ? wanted : "");
    EXPECT_EQ(value, c.good ? c.value : 77);
  }
}

// Each limit's option and default are said in the help of the commands that take it.
TEST(LimitValue, TheHelpNamesEachLimitWithItsDefault) {
  const std::string help = limits_help({Limit::PIXELS, Limit::WORK, Limit::OUTPUT});
  for (const Limit limit : {Limit::PIXELS, Limit::WORK, Limit::OUTPUT}) {
    const LimitEntry& entry = limit_entry(limit);
    // The space behind the name keeps a longer option with the same beginning from matching.
    EXPECT_NE(help.find(std::string("--") + entry.option + " "), std::string::npos) << help;
    EXPECT_NE(help.find(std::string("(default ") + entry.shown + ")"), std::string::npos) << help;
  }
  EXPECT_EQ(limit_entry(Limit::WORK).default_value, uint64_t{1} << 32);
  EXPECT_EQ(limits_help({Limit::WORK}).find("--max-pixels"), std::string::npos);
}

}  // namespace
