// The palette writers: what reaches the DAC of the virtual VGA through a run, and a memory
// surface's own palette array, for each component and entry. Both targets hold the same values.
#include <gtest/gtest.h>

#include <vector>

#include "devices/palette_writers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/case_names.h"

namespace {

// Fills the whole target with a marker value, loads colours through the writer under test, then
// checks the entries that should change and, in most tests, some or all of those that should not.
// A table of cases drives the same input through two paths, write_color_runs into the virtual DAC
// and store_colors into a plain array, and one shared checker judges both. Further tests build
// their own input for long runs, a negative count and several runs in one call. The fill has to
// come before the write, since a stray write shows only as a changed marker.
struct WriterCase {
  const char* name;
  bool eight_bit;
  uint16_t first;
  std::vector<uint8_t> triples;
  std::vector<std::pair<int, std::vector<uint8_t>>> expected;  // entry, r g b in the DAC
};

class PaletteWriters : public ::testing::TestWithParam<WriterCase> {};

// One run of `count` entries from `first` on into the DAC, the run's entry number taken as a
// colour chunk takes it, modulo 256.
void write_one_run(uint16_t first, const uint8_t* triples, int count, uint8_t shift) {
  const DacEntryRun run{triples, count, static_cast<uint8_t>(first & 0xFF)};
  write_color_runs(&run, 1, shift);
}

uint8_t shift_of(const WriterCase& c) { return c.eight_bit ? COMPONENTS_8_BIT : COMPONENTS_6_BIT; }

// Expects palette to hold 256 entries of three bytes, filled with 0x2A before the load. Listed
// entries are compared component by component, and every other entry must still hold the marker,
// so a case with an empty expected list demands that nothing was written.
void expect_loaded(const WriterCase& c, const uint8_t* palette, const char* target) {
  std::vector<bool> touched(256, false);
  for (const auto& [entry, rgb] : c.expected) {
    touched[static_cast<size_t>(entry)] = true;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(palette[entry * 3 + k], rgb[static_cast<size_t>(k)])
          << c.name << " (" << target << ") entry " << entry << " component " << k;
    }
  }
  for (int entry = 0; entry < 256; ++entry) {
    if (touched[static_cast<size_t>(entry)]) continue;
    for (int k = 0; k < 3; ++k) {
      // ASSERT leaves this helper at the first stray byte, so an overrun gives one message instead
      // of hundreds.
      ASSERT_EQ(palette[entry * 3 + k], 0x2A) << c.name << " (" << target << ") entry " << entry;
    }
  }
}

TEST_P(PaletteWriters, LoadEntriesWithTheirShift) {
  const WriterCase c = GetParam();
  ScopedTestMachine m;
  std::fill(std::begin(m->dac.rgb), std::end(m->dac.rgb), 0x2A);
  const int count = static_cast<int>(c.triples.size() / 3);
  write_one_run(c.first, c.triples.data(), count, shift_of(c));
  expect_loaded(c, m->dac.rgb, "the DAC");
}

TEST_P(PaletteWriters, AMemorySurfacesPaletteGetsWhatTheDacGets) {
  const WriterCase c = GetParam();
  std::vector<uint8_t> own(PALETTE_ARRAY_BYTES, 0x2A);
  const int16_t count = static_cast<int16_t>(c.triples.size() / 3);
  // The entry number goes in unmasked here, unlike in write_one_run, so for 0x105 store_colors
  // itself has to arrive at entry 5.
  store_colors(own.data(), c.first, c.triples.data(), count, shift_of(c));
  expect_loaded(c, own.data(), "a memory surface");
}

// Eight-bit components lose their low two bits (255 to 63, 3 to 0, 128 to 32). Six-bit ones keep
// only the low six, so 64 gives 0, 127 gives 63 and 200 gives 8.
INSTANTIATE_TEST_SUITE_P(
    Components, PaletteWriters,
    ::testing::Values(
        WriterCase{"256: 255 and 3 and 128", true, 5, {255, 3, 128}, {{5, {63, 0, 32}}}},
        WriterCase{"64: unchanged", false, 7, {63, 40, 1}, {{7, {63, 40, 1}}}},
        WriterCase{"64: above 63 keeps 6 bits", false, 9, {64, 127, 200}, {{9, {0, 63, 8}}}},
        WriterCase{"two entries in a row", false, 0, {1, 2, 3, 4, 5, 6}, {{0, {1, 2, 3}}, {1, {4, 5, 6}}}},
        WriterCase{"wrap past 255", false, 254,
                   {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42},
                   {{254, {10, 11, 12}}, {255, {20, 21, 22}}, {0, {30, 31, 32}}, {1, {40, 41, 42}}}},
        WriterCase{"entry number above 255", true, 0x105, {8, 16, 252}, {{5, {2, 4, 63}}}},
        WriterCase{"nothing for count 0", true, 3, {}, {}}),
                         CaseNameField());

TEST(PaletteWriters, FirstTwoFiftyCountTenWritesTheTopAndThenTheBottom) {
  ScopedTestMachine m;
  std::fill(std::begin(m->dac.rgb), std::end(m->dac.rgb), 0);
  std::vector<uint8_t> triples;
  for (int i = 0; i < 10; ++i) triples.insert(triples.end(), {uint8_t(i + 1), uint8_t(i + 1), uint8_t(i + 1)});
  write_one_run(250, triples.data(), 10, COMPONENTS_6_BIT);
  for (int i = 0; i < 10; ++i) {
    // Ten entries from 250 fill 250 to 255 and then 0 to 3, which makes 4 and 249 the untouched
    // neighbours checked below.
    const int entry = (250 + i) % 256;
    EXPECT_EQ(m->dac.rgb[entry * 3], i + 1) << "entry " << entry;
  }
  EXPECT_EQ(m->dac.rgb[4 * 3], 0);
  EXPECT_EQ(m->dac.rgb[249 * 3], 0);
}

TEST(PaletteWriters, WholePaletteFromEntryZero) {
  ScopedTestMachine m;
  std::vector<uint8_t> triples(768);
  // The product wraps at 256, so index 37 holds 3 (259 - 256) and the components vary over the
  // byte range.
  for (size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<uint8_t>(i * 7);
  write_one_run(0, triples.data(), 256, COMPONENTS_8_BIT);
  for (size_t i = 0; i < triples.size(); ++i) {
    ASSERT_EQ(m->dac.rgb[i], triples[i] >> 2) << "component " << i;
  }
}

TEST(PaletteWriters, NegativeCountWritesNothing) {
  ScopedTestMachine m;
  std::fill(std::begin(m->dac.rgb), std::end(m->dac.rgb), 9);
  const uint8_t triples[3] = {1, 2, 3};
  write_one_run(0, triples, -1, COMPONENTS_6_BIT);
  for (uint8_t value : m->dac.rgb) ASSERT_EQ(value, 9) << "the DAC";
  std::vector<uint8_t> own(PALETTE_ARRAY_BYTES, 9);
  store_colors(own.data(), 0, triples, -1, COMPONENTS_6_BIT);
  for (uint8_t value : own) ASSERT_EQ(value, 9) << "a palette array";
}

TEST(PaletteWriters, RunsGoInOneAfterTheOtherEachAtItsOwnEntry) {
  ScopedTestMachine m;
  std::fill(std::begin(m->dac.rgb), std::end(m->dac.rgb), 0);
  const uint8_t first[6] = {4, 8, 12, 16, 20, 24};
  const uint8_t second[3] = {255, 128, 0};
  const DacEntryRun runs[] = {{first, 2, 10}, {second, 1, 200}, {first, 1, 11}};
  write_color_runs(runs, 3, COMPONENTS_8_BIT);
  // Takes in entry 12 as well, which no run writes and which must stay 0.
  const std::vector<uint8_t> entry_10(m->dac.rgb + 10 * 3, m->dac.rgb + 13 * 3);
  // The third run writes entry 11 again, over the first run's second entry.
  EXPECT_EQ(entry_10, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 0, 0, 0}));
  const std::vector<uint8_t> entry_200(m->dac.rgb + 200 * 3, m->dac.rgb + 201 * 3);
  EXPECT_EQ(entry_200, (std::vector<uint8_t>{63, 32, 0}));
}

}  // namespace
