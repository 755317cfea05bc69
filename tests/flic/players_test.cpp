// The players and their pacing on the virtual clock: intervals in frame-clock units, keys,
// failures part way, the repeating player's cycle, midnight, and a whole playback that opens
// and closes its devices and flic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/playback_devices.h"
#include "flic/players.h"
#include "platform/bios.h"
#include "platform/video_memory.h"
#include "tests/flic/flic_fixture.h"
#include "tests/support/case_names.h"

namespace {

constexpr MachineTime CLOCKS_PER_UNIT = 256;  // 65536 input clocks a tick, 256 units a tick

// The order of members matters: m comes first, so the machine exists before the file and devices
// are set up and outlives them. The destructor body closes both while every member is still alive.
struct Player {
  ScopedTestMachine m;
  TempFlic file;
  FlicReader reader{};
  PlaybackDevices devices{};
  Player(const Bytes& bytes, const MachineConfig& config = default_machine_config())
      : m(config), file(bytes) {
    EXPECT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
    EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
    center_flic_on_surface(reader, devices.display);
  }
  ~Player() {
    close_flic_source(reader);
    close_playback_devices(devices);
  }
  std::vector<uint32_t> frames_traced() const {
    std::vector<uint32_t> out;
    for (const RecordedEvent& e : m.of_kind(MachineEventKind::FRAME)) out.push_back(e.value);
    return out;
  }
  std::vector<MachineTime> frame_times() const {
    std::vector<MachineTime> out;
    for (const RecordedEvent& e : m.of_kind(MachineEventKind::FRAME)) out.push_back(e.time);
    return out;
  }
  uint8_t pixel(int x, int y) const { return video_memory_a000()[y * 320 + x]; }
  bool keyboard_empty() { return m->keyboard.head == m->keyboard.tail; }
};

// Speed 7 gives the 460-unit frames that the pacing tests expect, the same count as 100 ms in the
// FrameDeadline cases.
FlicHeaderFields fli(uint16_t frames, uint32_t speed = 7) {
  FlicHeaderFields fields;
  fields.frames = frames;
  fields.speed = speed;
  return fields;
}

// The header's count equals the number of records, so no ring frame follows the last one; a
// repeating player runs into the end of the file after one pass.
Bytes marker_flic(int frames, uint32_t speed = 7) {
  std::vector<Bytes> records;
  for (int k = 1; k <= frames; ++k) records.push_back(marker_frame(k));
  return flic_file(fli(static_cast<uint16_t>(frames), speed), records);
}

struct IntervalCase {
  uint32_t ms;
  uint32_t units;
};

class FrameDeadline : public ::testing::TestWithParam<IntervalCase> {};

// The clock runs on between the calls, so before and after can only bracket the reading the
// deadline was built from. deadline_reading holds that reading itself, which allows the exact
// check at the end. For 71 ms, 71 * 4608 / 1000 is 327.168, so the difference must be 327.
TEST_P(FrameDeadline, LiesTheIntervalInClockUnitsAheadOfTheReading) {
  ScopedTestMachine m;
  FrameClock clock{};
  open_frame_clock(clock);
  const uint32_t before = read_frame_clock(clock);
  const uint32_t deadline = frame_deadline(GetParam().ms, clock);
  const uint32_t after = read_frame_clock(clock);
  EXPECT_GE(deadline - GetParam().units, before) << GetParam().ms << " ms";
  EXPECT_LE(deadline - GetParam().units, after) << GetParam().ms << " ms";
  EXPECT_EQ(deadline - clock.deadline_reading, GetParam().units);
}

// 4608 units a second, fractions dropped.
INSTANTIATE_TEST_SUITE_P(Intervals, FrameDeadline,
                         ::testing::Values(IntervalCase{100, 460}, IntervalCase{14, 64},
                                           IntervalCase{0, 0}, IntervalCase{1000, 4608},
                                           IntervalCase{71, 327}, IntervalCase{1, 4}),
                         [](const auto& info) { return std::to_string(info.param.ms) + "_ms"; });

class WaitForDeadline : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WaitForDeadline, LastsTheIntervalWhereverInTheTickItStarts) {
  // The reading falls back by up to a tick near each tick's end; that must not end a wait early.
  ScopedTestMachine m;
  PlaybackDevices devices{};
  ASSERT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
  // The parameter is a position within a tick, in units from 0 to 255. For 250 the start lies
  // 196608 + 64000 clocks after count_start, six units short of the next tick.
  machine_wait_until(*m, m->pit.count_start + 65536 * 3 + GetParam() * CLOCKS_PER_UNIT);
  const MachineTime start = machine_now(*m);
  const uint32_t deadline = frame_deadline(100, devices.clock);
  EXPECT_EQ(wait_for_deadline(deadline, devices), RESULT_SUCCESS);
  const MachineTime waited = machine_now(*m) - start;
  // 100 ms are 460 units; the bounds leave 2 units for an early end and 6 for a late one. A wait
  // cut short by a whole tick would last about 204 units and fail here.
  EXPECT_GE(waited, 458 * CLOCKS_PER_UNIT) << "started at fraction " << GetParam();
  EXPECT_LE(waited, 466 * CLOCKS_PER_UNIT) << "started at fraction " << GetParam();
  close_playback_devices(devices);
}

INSTANTIATE_TEST_SUITE_P(Fractions, WaitForDeadline,
                         ::testing::Values(0u, 3u, 100u, 200u, 250u, 254u),
                         [](const auto& info) { return "fraction_" + std::to_string(info.param); });

TEST(WaitForDeadline, PastDeadlineReturnsAfterOnePassAndAWaitingKeyStillWins) {
  ScopedTestMachine m;
  PlaybackDevices devices{};
  ASSERT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
  const MachineTime start = machine_now(*m);
  EXPECT_EQ(wait_for_deadline(0, devices), RESULT_SUCCESS);
  EXPECT_LT(machine_now(*m) - start, 4 * CLOCKS_PER_UNIT);
  ASSERT_TRUE(machine_push_key(*m, 0x011B));
  EXPECT_EQ(wait_for_deadline(0, devices), RESULT_KEY_PRESSED);
  EXPECT_EQ(devices.keys.key_code, 0x011B);
  EXPECT_EQ(m->keyboard.head, m->keyboard.tail) << "the key is taken";
  close_playback_devices(devices);
}

TEST(WaitForDeadline, KeyArrivingDuringTheWaitEndsItThen) {
  ScopedTestMachine m;
  PlaybackDevices devices{};
  ASSERT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
  // The key falls 40 ms into a 100 ms wait. Scripted keys carry an absolute machine time, hence
  // the sum with machine_now. The 2 ms bound shows that keys are polled throughout the wait, not
  // just at its end.
  const MachineTime key_time = machine_now(*m) + clocks_from_ms(40);
  add_scripted_key(m.keys, ScriptedKey{false, key_time, 0x1E61});
  const uint32_t deadline = frame_deadline(100, devices.clock);
  EXPECT_EQ(wait_for_deadline(deadline, devices), RESULT_KEY_PRESSED);
  EXPECT_GE(machine_now(*m), key_time);
  EXPECT_LT(machine_now(*m), key_time + clocks_from_ms(2));
  close_playback_devices(devices);
}

struct MidnightCase {
  uint32_t interval_ms;
  uint32_t ticks_before_midnight;
};

class Midnight : public ::testing::TestWithParam<MidnightCase> {};

// The tick count goes back to 0 at midnight, so the clock doesn't climb to a deadline beyond the
// day's last reading. With 1000 ms set 3 ticks before midnight, the deadline is 4608 units or 18
// ticks ahead; the wait has to end after the restart, yet within 4614 units.
TEST_P(Midnight, DeadlineSetJustBeforeTheCountRestartsIsMetSoonAfter) {
  const MidnightCase c = GetParam();
  MachineConfig config = default_machine_config();
  config.start_ticks = TICKS_PER_DAY - c.ticks_before_midnight;
  ScopedTestMachine m(config);
  PlaybackDevices devices{};
  ASSERT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
  const MachineTime start = machine_now(*m);
  const uint32_t deadline = frame_deadline(c.interval_ms, devices.clock);
  EXPECT_EQ(wait_for_deadline(deadline, devices), RESULT_SUCCESS);
  const MachineTime waited = machine_now(*m) - start;
  // Never longer than the interval itself, and not before the count has restarted.
  EXPECT_LE(waited, (c.interval_ms * 4608 / 1000 + 6) * CLOCKS_PER_UNIT);
  // One tick of slack, as the starting tick may be partly used up: with 3 ticks before midnight
  // the wait must last at least 2 ticks, 131072 clocks.
  EXPECT_GE(waited + 65536, c.ticks_before_midnight * MachineTime{65536});
  EXPECT_LE(m->bios_time.tick_count, c.interval_ms * 19 / 1000 + 2) << "past midnight";
  close_playback_devices(devices);
}

// Each deadline lies beyond the day's last reading.
INSTANTIATE_TEST_SUITE_P(Deadlines, Midnight,
                         ::testing::Values(MidnightCase{100, 1}, MidnightCase{200, 1},
                                           MidnightCase{1000, 3}, MidnightCase{5000, 40}),
                         [](const auto& info) {
                           return std::to_string(info.param.interval_ms) + "_ms_" +
                                  std::to_string(info.param.ticks_before_midnight) + "_ticks_before";
                         });

// Four frames of 460 units last about 7 ticks, so midnight, at most 4 ticks after the start, falls
// inside the playback. The small tick count at the end proves it was crossed.
TEST(Midnight, PlaybackGoesOnAcrossIt) {
  MachineConfig config = default_machine_config();
  config.start_ticks = TICKS_PER_DAY - 4;
  Player p(marker_flic(4), config);
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_SUCCESS);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_LT(p.m->bios_time.tick_count, 100u);
}

// The gap between two FRAME events measures the interval of the earlier frame. The last frame has
// no successor, so its interval is measured up to the player's return.
TEST(PlayFlicOnce, PlaysEveryFrameEachWithItsFullInterval) {
  Player p(marker_flic(5));
  const MachineTime start = machine_now(*p.m);
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_SUCCESS);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  const std::vector<MachineTime> times = p.frame_times();
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 460 * CLOCKS_PER_UNIT) << "frame " << i + 1;
    EXPECT_LE(times[i] - times[i - 1], 470 * CLOCKS_PER_UNIT) << "frame " << i + 1;
  }
  EXPECT_GE(machine_now(*p.m) - times.back(), 458 * CLOCKS_PER_UNIT) << "the last frame's interval";
  EXPECT_GE(machine_now(*p.m) - start, 5 * 458 * CLOCKS_PER_UNIT);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(p.pixel(k, 0), k);
  EXPECT_TRUE(p.keyboard_empty());
}

TEST(PlayFlicOnce, ZeroFramesReadsNothing) {
  Player p(marker_flic(0));
  const uint32_t reads = p.m->dos_files.reads;
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_SUCCESS);
  EXPECT_EQ(p.m->dos_files.reads, reads);
  EXPECT_TRUE(p.frames_traced().empty());
}

// The key is looked for in the wait that follows a frame, not before the first one, so frame 1 is
// drawn and frame 2 isn't.
TEST(PlayFlicOnce, KeyAlreadyWaitingCancelsAfterFrameOne) {
  Player p(marker_flic(3));
  ASSERT_TRUE(machine_push_key(*p.m, 0x3920));
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_KEY_PRESSED);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(p.pixel(1, 0), 1);
  EXPECT_EQ(p.pixel(2, 0), 0);
  EXPECT_TRUE(p.keyboard_empty()) << "the key does not reach later stages";
}

TEST(PlayFlicOnce, KeyDuringPlaybackEndsItInThatFramesWait) {
  Player p(marker_flic(10));
  // Frames appear at about 0, 100 and 200 ms, so a key at 250 ms lands in the wait of frame 3.
  add_scripted_key(p.m.keys, ScriptedKey{false, machine_now(*p.m) + clocks_from_ms(250), 0x1C0D});
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_KEY_PRESSED);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(PlayFlicOnce, SpeedZeroPlaysWithoutWaitingAndAKeyStillCancels) {
  Player p(marker_flic(6, 0));
  const MachineTime start = machine_now(*p.m);
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_SUCCESS);
  EXPECT_EQ(p.frames_traced().size(), 6u);
  EXPECT_LT(machine_now(*p.m) - start, clocks_from_ms(20));
  // The first playback left the reader behind the last frame. Frame records start at 128, so this
  // puts it back on frame 1.
  seek_in_flic(p.reader, 128);
  ASSERT_TRUE(machine_push_key(*p.m, 0x3920));
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_KEY_PRESSED);
}

TEST(PlayFlicOnce, BadFrameStopsWithTheFramesBeforeItShown) {
  std::vector<Bytes> records{marker_frame(1), marker_frame(2), marker_frame(3), marker_frame(4)};
  // records[2] is frame 3. The player finds the damage only when it reads that frame, after frame
  // 2's wait, so two full intervals have passed and column 3 is still 0.
  records[2][5] = 0x00;  // frame 3's magic
  Player p(flic_file(fli(4), records));
  const MachineTime start = machine_now(*p.m);
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_BAD_FRAME);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2}));
  EXPECT_GE(machine_now(*p.m) - start, 2 * 458 * CLOCKS_PER_UNIT) << "each with its interval";
  EXPECT_EQ(p.pixel(2, 0), 2);
  EXPECT_EQ(p.pixel(3, 0), 0);
}

TEST(PlayFlicOnce, FewerRecordsThanFramesIsABadFrame) {
  Bytes bytes = marker_flic(2);
  // The frame count starts at byte 6, low byte first. Running out of file while frames are still
  // due reports RESULT_BAD_FRAME, whereas a read that itself fails gives RESULT_READ_FAILED.
  bytes[6] = 3;  // the header claims three frames
  Player p(bytes);
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_BAD_FRAME);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2}));
}

TEST(PlayFlicOnce, EmptyFrameKeepsThePictureForItsInterval) {
  Player p(flic_file(fli(3), {marker_frame(1), empty_frame(), marker_frame(3)}));
  EXPECT_EQ(play_flic_once(p.reader, p.devices), RESULT_SUCCESS);
  const std::vector<MachineTime> times = p.frame_times();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_GE(times[2] - times[1], 460 * CLOCKS_PER_UNIT);
  EXPECT_EQ(p.pixel(1, 0), 1);
}

TEST(FindFrame2Offset, IsFrame1OffsetPlusTheSizeOfFrameOne) {
  const Bytes first = concat({marker_frame(1), Bytes(784 - 30, 0)});
  Bytes frame1 = first;
  // The record's size is stored low byte first: 800 is 0x0320, so the bytes are 0x20 and 0x03.
  // Added to frame 1's offset of 128 it gives the expected 928.
  frame1[0] = 800 & 0xFF;
  frame1[1] = 800 >> 8;
  Player p(flic_file(fli(1), {frame1}));
  EXPECT_EQ(find_frame2_offset(p.reader), RESULT_SUCCESS);
  EXPECT_EQ(p.reader.header.frame2_offset, 928u);
}

TEST(FindFrame2Offset, ReadFailureIsPassedOn) {
  Player p(marker_flic(2));
  p.m->dos_files.fail_read = p.m->dos_files.reads + 1;
  EXPECT_EQ(find_frame2_offset(p.reader), RESULT_READ_FAILED);
}

TEST(PlayFlicRepeating, ShowsFrameOneOnceThenCyclesThroughTheRingFrame) {
  // Frames 1..3 and a ring frame that draws what frame 1 drew, as a ring frame does.
  std::vector<Bytes> records{marker_frame(1), marker_frame(2), marker_frame(3), marker_frame(1)};
  Player p(flic_file(fli(3), records));
  // 1, then 2 3 ring, 2 3 ring, 2: eight frames, the key in the eighth frame's wait.
  add_scripted_key(p.m.keys, ScriptedKey{false, machine_now(*p.m) + clocks_from_ms(750), 0x1C0D});
  // A key is the normal way out of the repeating player, so it gives RESULT_SUCCESS where
  // play_flic_once gives RESULT_KEY_PRESSED.
  EXPECT_EQ(play_flic_repeating(p.reader, p.devices), RESULT_SUCCESS) << "a key ends it with 0";
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2, 3, 4, 2, 3, 4, 2}));
  EXPECT_EQ(p.reader.header.frame2_offset, 128u + static_cast<uint32_t>(records[0].size()));
  EXPECT_TRUE(p.keyboard_empty());
}

TEST(PlayFlicRepeating, FrameOnesDecodingCountsIntoItsOwnInterval) {
  Player p(marker_flic(2));
  // Frame 2 waits from about 100 to 200 ms, so the key at 150 ms ends the run before the ring
  // frame, which this flic lacks, is needed.
  add_scripted_key(p.m.keys, ScriptedKey{false, machine_now(*p.m) + clocks_from_ms(150), 0x1C0D});
  const MachineTime start = machine_now(*p.m);
  EXPECT_EQ(play_flic_repeating(p.reader, p.devices), RESULT_SUCCESS);
  const std::vector<MachineTime> times = p.frame_times();
  ASSERT_EQ(times.size(), 2u);
  // Measured from before the call, not from frame 1's own event: time spent reading and decoding
  // frame 1 has to come out of its 460 units instead of being added.
  EXPECT_LE(times[1] - start, 470 * CLOCKS_PER_UNIT);
}

TEST(PlayFlicRepeating, ErrorsArePassedOn) {
  Bytes bytes = marker_flic(2);
  Player p(bytes);
  // Three reads come before it, so a change in how the player reads frame 1 moves the failure
  // elsewhere and this number has to follow.
  p.m->dos_files.fail_read = p.m->dos_files.reads + 4;  // frame 2's header on the first pass
  EXPECT_EQ(play_flic_repeating(p.reader, p.devices), RESULT_READ_FAILED);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1}));
}

TEST(PlayFlicRepeating, MissingRingFrameIsABadFrame) {
  Player p(marker_flic(2));
  EXPECT_EQ(play_flic_repeating(p.reader, p.devices), RESULT_BAD_FRAME);
  EXPECT_EQ(p.frames_traced(), (std::vector<uint32_t>{1, 2}));
}

// No key is scripted, so the return must not depend on one.
TEST(PlayFlicRepeating, ZeroFramesEndsAtOnce) {
  Player p(marker_flic(0));
  EXPECT_EQ(play_flic_repeating(p.reader, p.devices), RESULT_SUCCESS);
  EXPECT_TRUE(p.frames_traced().empty());
}


// What the step between the devices and the flic found when it ran.
struct BeforeOpen {
  int calls;
  std::string path;
  uint8_t mode;
  int open_files;
};
BeforeOpen g_before_open;

int open_files(const Machine& m) {
  int n = 0;
  for (const DosFile& f : m.dos_files.handles) n += f.open;
  return n;
}

void note_before_open(const char* path) {
  Machine& m = current_machine();
  g_before_open = {g_before_open.calls + 1, path, bios_get_video_mode(), open_files(m)};
}

struct WholePlayCase {
  const char* name;
  FlicLoop loop;
  bool flic;              // a flic behind the stand-in image, else more of the image
  bool refuses_mode_13h;
  ResultCode result;
  std::vector<uint32_t> frames;
  int hook_calls;
};

class PlayFlicOnDevices : public ::testing::TestWithParam<WholePlayCase> {};

TEST_P(PlayFlicOnDevices, OpensWhatItPlaysAndClosesItAllAgain) {
  const WholePlayCase& c = GetParam();
  constexpr uint32_t IMAGE_BYTES = 200;
  std::vector<Bytes> records{marker_frame(1), marker_frame(2), marker_frame(3), marker_frame(1)};
  Bytes bytes(IMAGE_BYTES, 0x4D);
  const Bytes flic = c.flic ? flic_file(fli(3), records) : Bytes(300, 0x4D);
  bytes.insert(bytes.end(), flic.begin(), flic.end());
  TempFlic file(bytes);
  MachineConfig config = default_machine_config();
  config.refuses_mode_13h = c.refuses_mode_13h;
  ScopedTestMachine m(config);
  // 1, then 2 3 ring, 2 3 ring, 2 for the repeating player; the once player is done before it.
  add_scripted_key(m.keys, ScriptedKey{false, machine_now(*m) + clocks_from_ms(750), 0x1C0D});
  g_before_open = {};
  EXPECT_EQ(play_flic_on_devices(file.path.c_str(), IMAGE_BYTES, c.loop, note_before_open), c.result);
  std::vector<uint32_t> frames;
  for (const RecordedEvent& e : m.of_kind(MachineEventKind::FRAME)) frames.push_back(e.value);
  EXPECT_EQ(frames, c.frames);
  EXPECT_EQ(g_before_open.calls, c.hook_calls);
  if (c.hook_calls > 0) {
    EXPECT_EQ(g_before_open.path, file.path);
    EXPECT_EQ(g_before_open.mode, 0x13) << "the display is open before the flic";
    EXPECT_EQ(g_before_open.open_files, 0) << "the flic is opened after";
  }
  EXPECT_EQ(open_files(*m), 0);
  EXPECT_EQ(bios_get_video_mode(), 0x03) << "the devices were closed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFlicOnDevices,
    ::testing::Values(
        WholePlayCase{"once, every frame", FlicLoop::ONCE, true, false, RESULT_SUCCESS, {1, 2, 3}, 1},
        WholePlayCase{"repeating until the key", FlicLoop::REPEATING, true, false, RESULT_SUCCESS,
                      {1, 2, 3, 4, 2, 3, 4, 2}, 1},
        WholePlayCase{"no flic behind the image", FlicLoop::ONCE, false, false, RESULT_NOT_FLIC, {}, 1},
        WholePlayCase{"no mode 13h: nothing else is done", FlicLoop::REPEATING, true, true,
                      RESULT_DISPLAY_FAILED, {}, 0}),
    CaseNameField{});

}  // namespace
