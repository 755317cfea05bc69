// Every hostile file played behind the program's image on a headless machine: it must end with
// its defined results, leave exactly its defined picture and palette, and store nothing outside
// the surface. A key arrives at a fixed machine time, so a player that kept going would end
// with the key's result instead of its own, and the test's time limit catches one that hangs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fuzz/bounded_play.h"
#include "tests/hostile/hostile_fixtures.h"

// Failure messages name the fixture instead of dumping its bytes.
void PrintTo(const HostileFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace {

class HostileFile : public ::testing::TestWithParam<HostileFixture> {};

ExpectedScreen expected_screen(const HostileFixture& fixture, const PlayOutcome& outcome) {
  ExpectedScreen screen{};
  screen.origin_x = static_cast<int16_t>(static_cast<int16_t>(SCREEN_WIDTH - fixture.width) / 2);
  screen.origin_y = static_cast<int16_t>(static_cast<int16_t>(SCREEN_HEIGHT - fixture.height) / 2);
  screen.pixels.assign(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, SURFACE_BACKGROUND);
  screen.dac = outcome.dac_before;
  if (fixture.expect != nullptr) fixture.expect(screen);
  return screen;
}

// The first place where the picture or the DAC differs, for the failure message.
std::string first_difference(const ExpectedScreen& expected, const PlayOutcome& outcome) {
  for (size_t i = 0; i < expected.pixels.size() && i < outcome.pixels.size(); ++i) {
    if (expected.pixels[i] != outcome.pixels[i]) {
      return "screen (" + std::to_string(i % SCREEN_WIDTH) + ", " +
             std::to_string(i / SCREEN_WIDTH) + ") is " + std::to_string(outcome.pixels[i]) +
             ", want " + std::to_string(expected.pixels[i]);
    }
  }
  for (size_t i = 0; i < expected.dac.size() && i < outcome.dac_after.size(); ++i) {
    if (expected.dac[i] != outcome.dac_after[i]) {
      return "DAC entry " + std::to_string(i / 3) + " component " + std::to_string(i % 3) + " is " +
             std::to_string(outcome.dac_after[i]) + ", want " + std::to_string(expected.dac[i]);
    }
  }
  return "no difference";
}

TEST_P(HostileFile, EndsAsDefinedAndDrawsOnlyOnTheSurface) {
  const HostileFixture& fixture = GetParam();
  const std::string path = temp_file_path(fixture.name);
  PlayBounds bounds;
  bounds.key_at_ms = 10000;
  const PlayOutcome outcome =
      play_program_file(path, fixture.flic.data(), fixture.flic.size(), bounds);
  remove_file(path);

  EXPECT_EQ(outcome.open_result, fixture.open_result);
  EXPECT_EQ(outcome.play_result, fixture.play_result);
  EXPECT_TRUE(outcome.guards_intact) << "a store landed outside the surface";
  ExpectedScreen expected = expected_screen(fixture, outcome);
  PlayOutcome wanted;
  wanted.pixels = expected.pixels;
  wanted.dac_after = expected.dac;
  EXPECT_EQ(outcome_hash(outcome), outcome_hash(wanted)) << first_difference(expected, outcome);
}

std::string fixture_name(const ::testing::TestParamInfo<HostileFixture>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(hostile_fixtures()), fixture_name);

}  // namespace
