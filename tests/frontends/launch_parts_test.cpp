// The smaller decisions of a launch: which front-end, the BIOS clock at power on, and the text
// left in the terminal at the end.
#include <gtest/gtest.h>

#include <cstring>

#include "app/frontend_choice.h"
#include "frontends/final_screen.h"
#include "frontends/local_ticks.h"
#include "platform/machine.h"

namespace {

struct ChoiceCase {
  const char* requested;
  bool display;
  bool terminal;
  std::vector<FrontendKind> kinds;
};

TEST(FrontendChoice, WindowThenTerminalThenPlainOrJustTheOneAskedFor) {
  using K = FrontendKind;
  const ChoiceCase cases[] = {
      {nullptr, true, true, {K::WINDOW, K::TERMINAL, K::PLAIN}},
      {nullptr, false, true, {K::TERMINAL, K::PLAIN}},
      {nullptr, true, false, {K::WINDOW, K::PLAIN}},
      {nullptr, false, false, {K::PLAIN}},
      {"", false, true, {K::TERMINAL, K::PLAIN}},
      {"terminal", true, true, {K::TERMINAL}},
      {"window", false, false, {K::WINDOW}},
      {"plain", true, true, {K::PLAIN}},
  };
  for (const ChoiceCase& c : cases) {
    FrontendCandidates got = frontend_candidates(c.requested, c.display, c.terminal);
    EXPECT_FALSE(got.bad_request);
    ASSERT_EQ(got.count, int(c.kinds.size())) << (c.requested ? c.requested : "(none)");
    for (int i = 0; i < got.count; ++i) EXPECT_EQ(got.kinds[i], c.kinds[size_t(i)]);
  }
  FrontendCandidates bad = frontend_candidates("sdl", true, true);
  EXPECT_TRUE(bad.bad_request);
  EXPECT_EQ(bad.count, 0);
}

TEST(LocalTicks, TimeOfDayInBiosTicks) {
  EXPECT_EQ(bios_ticks_at(0, 0), 0u);
  EXPECT_EQ(bios_ticks_at(1, 0), 18u);           // 18.2 ticks a second
  EXPECT_EQ(bios_ticks_at(3600, 0), 65543u);     // the BIOS's ticks per hour
  EXPECT_EQ(bios_ticks_at(12 * 3600, 0), 786520u);
  EXPECT_EQ(bios_ticks_at(0, 999999999), 18u);
  EXPECT_EQ(bios_ticks_at(86399, 0), 1573021u);
  // The BIOS's day of 1800B0h ticks is a little shorter than the real one: the count starts
  // again just before midnight.
  EXPECT_EQ(bios_ticks_at(86399, 999999999), 0u);
}

TEST(FinalScreen, TextLinesWithoutTheEmptyOnesBelowAndNothingInGraphicsMode) {
  Machine* machine = create_machine(default_machine_config());
  uint8_t* text = machine->vga.memory + TEXT_MEMORY_OFFSET;
  for (int i = 0; i < TEXT_COLUMNS * TEXT_ROWS; ++i) text[i * 2] = ' ';
  std::memcpy(text, "H\x07i\x07", 4);
  const char* box = "\xC4\x07\xC4\x07";
  std::memcpy(text + 2 * TEXT_COLUMNS * 2, box, 4);
  EXPECT_EQ(final_screen_text(*machine), "Hi\n\n\u2500\u2500\n");
  for (int i = 0; i < TEXT_COLUMNS * TEXT_ROWS; ++i) text[i * 2] = ' ';
  EXPECT_EQ(final_screen_text(*machine), "");
  machine->vga.mode = 0x13;
  std::memcpy(text, "H\x07i\x07", 4);
  EXPECT_EQ(final_screen_text(*machine), "");
  destroy_machine(machine);
}

}  // namespace
