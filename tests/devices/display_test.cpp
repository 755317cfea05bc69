// Entering and leaving mode 13h, and the device bundle's order of opening and unwinding.
#include <gtest/gtest.h>

#include <vector>

#include "devices/display.h"
#include "devices/playback_devices.h"
#include "platform/video_memory.h"
#include "tests/support/machine_fixture.h"

namespace {

// The modes set since the test's mark, in order.
std::vector<uint32_t> modes_since(const ScopedTestMachine& m, size_t mark) {
  // The machine's record of mode sets only grows, so the mark is an index into it: with a mark of
  // 2, the third event is the first one returned.
  std::vector<uint32_t> modes;
  const std::vector<RecordedEvent> events = m.of_kind(MachineEventKind::MODE);
  for (size_t i = mark; i < events.size(); ++i) modes.push_back(events[i].value);
  return modes;
}

// Take this right before the action under test, so that mode sets made earlier, during setup, are
// not counted.
size_t mode_mark(const ScopedTestMachine& m) { return m.of_kind(MachineEventKind::MODE).size(); }

// A machine whose adapter stays in its old mode when 13h is requested, for the failure paths.
MachineConfig without_mode_13h() {
  MachineConfig config = default_machine_config();
  config.refuses_mode_13h = true;
  return config;
}

// Follows one surface through its life: open fills the record and remembers the text mode, close
// sets that mode again and clears the record. The final mode list proves that the second close
// made no mode set of its own.
TEST(Display, OpenEntersMode13hAndCloseRestoresTextMode) {
  ScopedTestMachine m;
  const size_t mark = mode_mark(m);
  DisplaySurface surface{};
  surface.width = 77;  // cleared by the open
  ASSERT_EQ(open_display(surface), RESULT_SUCCESS);
  EXPECT_EQ(m->vga.mode, 0x13);
  EXPECT_EQ(surface.pixels, video_memory_a000());
  EXPECT_EQ(surface.width, 320);
  EXPECT_EQ(surface.height, 200);
  EXPECT_EQ(surface.saved_mode, 0x03);
  EXPECT_EQ(surface.is_open, 1);
  close_display(surface);
  EXPECT_EQ(m->vga.mode, 0x03);
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(surface.width, 0);
  EXPECT_EQ(surface.height, 0);
  EXPECT_EQ(surface.saved_mode, 0);
  EXPECT_EQ(surface.is_open, 0);
  close_display(surface);  // a second close changes nothing
  EXPECT_EQ(modes_since(m, mark), (std::vector<uint32_t>{0x13, 0x03}));
}

TEST(Display, OpeningInMode13hSetsItAgainAndCloseSetsItOnceMore) {
  ScopedTestMachine m;
  set_video_mode(0x13);
  // A marked pixel shows whether the open really sets the mode again; skipping the set because 13h
  // is already active would leave the 5 in place.
  video_memory_a000()[100] = 5;
  const size_t mark = mode_mark(m);
  DisplaySurface surface{};
  ASSERT_EQ(open_display(surface), RESULT_SUCCESS);
  EXPECT_EQ(surface.saved_mode, 0x13);
  EXPECT_EQ(video_memory_a000()[100], 0) << "the mode set clears the screen";
  close_display(surface);
  EXPECT_EQ(modes_since(m, mark), (std::vector<uint32_t>{0x13, 0x13}));
}

// The refused request leaves no event in the record, so the single 0x03 is the old mode being set
// again. The saved mode stays in the surface, but with is_open at 0 a later close must not act on
// it.
TEST(Display, AdapterWithoutMode13hFailsAndKeepsOnlyTheSavedMode) {
  ScopedTestMachine m(without_mode_13h());
  const size_t mark = mode_mark(m);
  DisplaySurface surface{};
  EXPECT_EQ(open_display(surface), RESULT_DISPLAY_FAILED);
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(surface.width, 0);
  EXPECT_EQ(surface.height, 0);
  EXPECT_EQ(surface.saved_mode, 0x03);
  EXPECT_EQ(surface.is_open, 0);
  EXPECT_EQ(m->vga.mode, 0x03);
  EXPECT_EQ(modes_since(m, mark), (std::vector<uint32_t>{0x03})) << "the old mode is set again";
  close_display(surface);
  EXPECT_EQ(modes_since(m, mark).size(), 1u) << "a display that did not open is not closed";
}

TEST(Display, ModeServiceWrappers) {
  ScopedTestMachine m;
  EXPECT_EQ(get_video_mode(), 0x03);
  EXPECT_EQ(set_video_mode(0x13), 1);
  EXPECT_EQ(get_video_mode(), 0x13);
  // This second machine takes over while the first still exists; the mode calls carry no machine
  // argument and now reach the refusing one. Since the set returns 1 either way, reading the mode
  // back is the only way to notice the refusal.
  ScopedTestMachine refusing(without_mode_13h());
  EXPECT_EQ(set_video_mode(0x13), 1) << "the BIOS cannot report a failure";
  EXPECT_EQ(get_video_mode(), 0x03);
}

// The bundle opens the clock before the display and closes in the reverse order.
TEST(PlaybackDevices, OpenSetsUpAllThreeAndCloseUndoesThemDisplayFirst) {
  ScopedTestMachine m;
  const size_t mark = mode_mark(m);
  PlaybackDevices devices{};
  devices.keys.key_code = 0x1234;  // cleared by the open
  ASSERT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
  EXPECT_EQ(devices.keys.key_code, 0);
  EXPECT_EQ(devices.clock.units_per_second, 4608u);
  EXPECT_EQ(m->pit.mode, 2);
  EXPECT_EQ(m->vga.mode, 0x13);
  EXPECT_EQ(devices.display.is_open, 1);
  close_playback_devices(devices);
  EXPECT_EQ(m->vga.mode, 0x03);
  EXPECT_EQ(m->pit.mode, 3);
  EXPECT_EQ(m->pit.divisor, 65536u);
  const std::vector<RecordedEvent> modes = m.of_kind(MachineEventKind::MODE);
  // Must be an ASSERT, as modes.back() below needs at least one event.
  ASSERT_EQ(modes_since(m, mark).size(), 2u);
  // Returning the timer to mode 3 restarts its count, so count_start is the moment the clock was
  // closed. Had the clock gone first, the last mode event would be the later of the two.
  EXPECT_LT(modes.back().time, m->pit.count_start) << "the video mode goes back before the timer's";
  EXPECT_EQ(devices.clock.units_per_second, 4608u) << "closing the clock leaves its record";
}

// When the display fails, the clock is already running. The open must undo it itself, because the
// caller gets an error and no opened bundle to close.
TEST(PlaybackDevices, FailedDisplayClosesTheClockAndPassesTheCodeOn) {
  ScopedTestMachine m(without_mode_13h());
  PlaybackDevices devices{};
  EXPECT_EQ(open_playback_devices(devices), RESULT_DISPLAY_FAILED);
  EXPECT_EQ(m->pit.mode, 3) << "the clock that was opened is closed again";
  EXPECT_EQ(devices.display.pixels, nullptr);
  EXPECT_EQ(devices.display.width, 0);
  EXPECT_EQ(devices.display.height, 0);
  EXPECT_EQ(devices.display.is_open, 0);
  EXPECT_EQ(devices.display.saved_mode, 0x03);
}

}  // namespace
