// Whole runs of the show on the headless machine: texts, order, timing, failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flic/animation_slot.h"
#include "platform/dos.h"
#include "frontends/final_screen.h"
#include "platform/program_context.h"
#include "presentation/sequence.h"
#include "sound/sample_player.h"
#include "tests/support/machine_fixture.h"

namespace {

void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 320x200 FLI of `frames` empty frames and its ring frame. The test program has no image in
// front of its animation, so the file itself is the program.
std::string tiny_flic(uint16_t frames) {
  std::string flic(128, '\0');
  put16(flic, 4, 0xAF11);
  put16(flic, 6, frames);
  put16(flic, 8, 320);
  put16(flic, 10, 200);
  put16(flic, 12, 8);
  put32(flic, 16, 7);
  for (int i = 0; i <= frames; ++i) {
    std::string record(16, '\0');
    put32(record, 0, 16);
    put16(record, 4, 0xF1FA);
    flic += record;
  }
  put32(flic, 0, static_cast<uint32_t>(flic.size()));
  return flic;
}

std::string write_temp(const std::string& contents) {
  char name[] = "/tmp/glimmer_show_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_EQ(write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  close(fd);
  return name;
}

struct ShowRun {
  int status;
  std::string transcript;
  std::string screen;
  std::vector<RecordedEvent> events;
  uint32_t reads;
  uint32_t allocations;
};

struct ShowSetup {
  std::string program;
  std::vector<ScriptedKey> keys = {ScriptedKey{true, 0, 0x1C0D}};
  bool refuses_mode_13h = false;
  uint32_t fail_allocation = 0;
  ProgramSpec spec{presentation_main};
};

ShowRun run_show(const ShowSetup& setup) {
  MachineConfig config = default_machine_config();
  config.program_path = setup.program;
  config.refuses_mode_13h = setup.refuses_mode_13h;
  ScopedTestMachine m(config);
  m->dos_memory.fail_allocation = setup.fail_allocation;
  for (const ScriptedKey& k : setup.keys) add_scripted_key(m.keys, k);
  char* argv[] = {config.program_path.data(), nullptr};
  ShowRun run;
  run.status = run_machine_program(*m, setup.spec, 1, argv);
  run.transcript = m.console_text();
  run.screen = text_screen_utf8(*m);
  run.events = m.state.events;
  run.reads = m->dos_files.reads;
  run.allocations = m->dos_memory.allocations;
  return run;
}

std::vector<uint32_t> modes(const ShowRun& run) {
  std::vector<uint32_t> out;
  for (const RecordedEvent& e : run.events) {
    if (e.kind == MachineEventKind::MODE) out.push_back(e.value);
  }
  return out;
}

const std::string OPENING =
    "Loading, Please Wait... \x1B[16HPerforming Systems Check...\r\n\xFE Computer Found! =]"
    "\x1B[24HHit Something... ";
const std::string CREDITS =
    "Coding by      : Tavilorn        \xF0 <Zarnok>\r\n"
    "VGA Artwork by : Grimmelt Varosk \xF0 <Zarnok>\r\n\r\n"
    "\xC4\xC4\xC4 Help with the VGA Artwork: \xC4\xC4\xC4\r\n"
    "Kelvash and Quillon Vesko";

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& contents) : path(write_temp(contents)) {}
  ~TempFile() { unlink(path.c_str()); }
};

// What a run found of the program's globals when it started: its context.
struct GlobalsAtEntry {
  SamplePlayer player;
  uint32_t animation_offset;
};

int show_noting_globals(int argc, char** argv) {
  *static_cast<GlobalsAtEntry*>(program_context()) = {sample_player, animation_offset()};
  return presentation_main(argc, argv);
}

// A run that leaves the globals changed behind it: the sample player moved to the card it found.
// It is started as another image, whose animation offset misses this flic.
int show_after_changing_globals(int argc, char** argv) {
  detect_sound_blaster();
  return presentation_main(argc, argv);
}

void expect_same_player(const SamplePlayer& a, const SamplePlayer& b) {
  EXPECT_EQ(a.base_port, b.base_port);
  EXPECT_EQ(a.reset_port, b.reset_port);
  EXPECT_EQ(a.write_port, b.write_port);
  EXPECT_EQ(a.read_port, b.read_port);
  EXPECT_EQ(a.status_port, b.status_port);
  EXPECT_EQ(a.done, b.done);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.saved_timer_vector, b.saved_timer_vector);
}

}  // namespace

TEST(Show, AWholeRunPrintsTheTextsThenTheCredits) {
  TempFile program(tiny_flic(3));
  ShowRun run = run_show({program.path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript, OPENING + CREDITS);
  EXPECT_EQ(modes(run).front(), 0x13u);
  EXPECT_EQ(modes(run).back(), 0x03u);
  // The credits stand on a cleared screen from the top-left corner.
  EXPECT_EQ(run.screen.substr(0, run.screen.find('\n')), "Coding by      : Tavilorn        ≡ <Zarnok>");
  EXPECT_NE(run.screen.find("\n\n─── Help with the VGA Artwork: ───\nKelvash and Quillon Vesko\n"),
            std::string::npos);
  int frames = 0;
  for (const RecordedEvent& e : run.events) frames += e.kind == MachineEventKind::FRAME;
  EXPECT_EQ(frames, 3);
}

TEST(Show, EffectsRunOneStepPerRefreshAndBannersHoldASecond) {
  TempFile program(tiny_flic(1));
  ShowRun run = run_show({program.path});
  std::vector<MachineTime> loads;
  for (const RecordedEvent& e : run.events) {
    if (e.kind == MachineEventKind::DAC) loads.push_back(e.time);
  }
  // Flash 63, return 63, fade out 100; then per banner fade in 100 and fade out 100. The mode
  // sets load palettes too; count only the effect transfers, which follow one per refresh.
  std::vector<std::vector<MachineTime>> runs;
  for (size_t i = 0; i < loads.size(); ++i) {
    uint64_t refresh = loads[i] * RETRACE_PERIOD_DEN / RETRACE_PERIOD_NUM;
    uint64_t before = i == 0 ? 0 : loads[i - 1] * RETRACE_PERIOD_DEN / RETRACE_PERIOD_NUM;
    if (i == 0 || refresh != before + 1) runs.emplace_back();
    runs.back().push_back(loads[i]);
  }
  std::vector<std::vector<MachineTime>> effects;
  for (const auto& r : runs) {
    if (r.size() > 5) effects.push_back(r);
  }
  std::vector<size_t> lengths;
  for (const auto& r : effects) lengths.push_back(r.size());
  // 63 + 63 + 100 in a row (the prompt's key is already there); the mode set's load, the black
  // palette and the first fade-in; the fade-out straight into the second fade-in; the last fade.
  EXPECT_EQ(lengths, (std::vector<size_t>{226, 102, 200, 100}));
  // The holds: the elapsed-time clock lags machine time by up to a tick, so a hold of 1000 ms on
  // that clock lasts between 945 and 1055 ms of machine time, plus a refresh for the next write.
  for (size_t i : {size_t{1}, size_t{2}}) {
    MachineTime gap = effects[i + 1].front() - effects[i].back();
    EXPECT_GE(ms_from_clocks(gap), 945u);
    EXPECT_LE(ms_from_clocks(gap), 1000u + 55 + 15);
  }
}

TEST(Show, DelayLastsAtLeastItsTimeOnTheElapsedClock) {
  ScopedTestMachine m;
  for (int32_t n : {1, 3, 54, 55, 1000}) {
    int32_t before = dos_elapsed_ms();
    delay_ms(n);
    int32_t after = dos_elapsed_ms();
    EXPECT_GE(after - before, n);
    EXPECT_LE(after - before, n + 3 * 55 + 10);  // the readings around it each wait a step too
  }
}

TEST(Show, AFileWithoutAFlicGivesTheBannersThenTheFailureLine) {
  TempFile program(std::string(300, 'x'));
  ShowRun run = run_show({program.path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript, OPENING + "Had troubles with " + program.path + ".\r\nNot a flic file.\r\n");
  EXPECT_EQ(modes(run).back(), 0x03u);
}

TEST(Show, AMissingProgramFileNamesTheSystemsError) {
  ShowRun run = run_show({"/nonexistent/glimmerhold"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript,
            OPENING + "Had troubles with /nonexistent/glimmerhold.\r\nNo such file or directory.\r\n");
}

TEST(Show, ADisplayWithoutMode13hSkipsTheAnimationButNotTheBanners) {
  TempFile program(tiny_flic(2));
  ShowSetup setup{program.path};
  setup.refuses_mode_13h = true;
  ShowRun run = run_show(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript, OPENING + "Had troubles with " + program.path + ".\r\nCouldn't open display.\r\n");
  EXPECT_EQ(run.reads, 0u);  // the executable is never read
}

TEST(Show, AnExtendedKeyAtThePromptDoesNotCancelTheAnimation) {
  TempFile program(tiny_flic(4));
  ShowSetup setup{program.path};
  setup.keys = {ScriptedKey{true, 0, 0x4800}};
  ShowRun run = run_show(setup);
  int frames = 0;
  for (const RecordedEvent& e : run.events) frames += e.kind == MachineEventKind::FRAME;
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(run.transcript, OPENING + CREDITS);
}

TEST(Show, AKeyDuringTheAnimationGoesOnToBannersAndCredits) {
  TempFile program(tiny_flic(200));
  ShowSetup setup{program.path};
  setup.keys = {ScriptedKey{true, 0, 0x1C0D}, ScriptedKey{false, PIT_INPUT_HZ * 8, 0x3920}};
  ShowRun run = run_show(setup);
  int frames = 0;
  for (const RecordedEvent& e : run.events) frames += e.kind == MachineEventKind::FRAME;
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, 200);
  EXPECT_EQ(run.transcript, OPENING + CREDITS);
}

TEST(Show, ARunAfterAnotherInTheSameProcessStartsAsTheFirstDid) {
  TempFile program(tiny_flic(2));
  ShowSetup setup{program.path};
  GlobalsAtEntry first_globals{};
  setup.spec = {show_noting_globals, &first_globals, 0};
  const ShowRun first = run_show(setup);
  ASSERT_EQ(first.transcript, OPENING + CREDITS);

  setup.spec = {show_after_changing_globals, nullptr, 1};
  const ShowRun changed = run_show(setup);
  ASSERT_NE(changed.transcript, first.transcript) << "the handed offset must miss the animation";
  ASSERT_NE(sample_player.base_port, first_globals.player.base_port) << "the player must move";

  GlobalsAtEntry again_globals{};
  setup.spec = {show_noting_globals, &again_globals, 0};
  const ShowRun again = run_show(setup);
  expect_same_player(again_globals.player, first_globals.player);
  expect_same_player(again_globals.player, SAMPLE_PLAYER_INITIAL);
  EXPECT_EQ(again_globals.animation_offset, first_globals.animation_offset);
  EXPECT_EQ(again.status, first.status);
  EXPECT_EQ(again.transcript, first.transcript);
  EXPECT_EQ(again.screen, first.screen);
  ASSERT_EQ(again.events.size(), first.events.size());
  for (size_t i = 0; i < first.events.size(); ++i) {
    EXPECT_EQ(again.events[i].kind, first.events[i].kind) << "event " << i;
    EXPECT_EQ(again.events[i].time, first.events[i].time) << "event " << i;
    EXPECT_EQ(again.events[i].value, first.events[i].value) << "event " << i;
    EXPECT_EQ(again.events[i].data, first.events[i].data) << "event " << i;
  }
}

TEST(Show, EveryAllocationFailureEndsCleanly) {
  TempFile program(tiny_flic(2));
  ShowRun normal = run_show({program.path});
  ASSERT_GE(normal.allocations, 5u);
  for (uint32_t n = 1; n <= normal.allocations; ++n) {
    ShowSetup setup{program.path};
    setup.fail_allocation = n;
    ShowRun run = run_show(setup);
    // Every allocation of this run belongs to the presentation: all of them are fatal.
    EXPECT_EQ(run.status, 1) << "allocation " << n;
    EXPECT_EQ(modes(run).back(), 0x03u) << "allocation " << n;
    EXPECT_EQ(run.screen.substr(0, run.screen.find('\n')), "Error:  Not enough Memory!") << n;
    EXPECT_EQ(run.screen.find_first_not_of('\n', run.screen.find('\n')), std::string::npos) << n;
    EXPECT_NE(run.transcript.find("Error:  Not enough Memory!\r\n"), std::string::npos);
  }
}
