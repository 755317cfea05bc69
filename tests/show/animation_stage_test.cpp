// The animation stage on the headless machine: the pre-read pass, the keyboard, the results.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "flic/animation_slot.h"
#include "platform/bios.h"
#include "platform/program_context.h"
#include "presentation/animation_stage.h"
#include "tests/support/machine_fixture.h"

namespace {

// Runs run_animation_stage on temporary files and checks its result code against the state the
// simulated machine is left in: read count, open handles, video mode, timer and keyboard. The BIOS
// calls take no machine argument, so a ScopedTestMachine has to exist before them. temp_program
// pads a given head with 'x' up to the requested size, which must not be smaller than the head,
// and hands back the path; the test that asked for the file unlinks it.
std::string temp_program(size_t bytes, const std::string& head) {
  char name[] = "/tmp/glimmer_stage_XXXXXX";
  int fd = mkstemp(name);
  std::string contents = head + std::string(bytes - head.size(), 'x');
  EXPECT_EQ(write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  close(fd);
  return name;
}

// Fields are little-endian: 500 frames (1F4h) become F4h, 01h at offset 6, and the width bytes
// 40h, 01h make 320. The size field at offset 0 stays zero.
std::string fli_header_with_empty_frames(uint16_t frames) {
  std::string flic(128, '\0');
  flic[4] = 0x11;
  flic[5] = char(0xAF);
  flic[6] = static_cast<char>(frames & 0xFF);
  flic[7] = static_cast<char>(frames >> 8);
  flic[8] = 0x40;
  flic[9] = 0x01;
  flic[10] = char(200);
  flic[16] = 7;
  // One record more than the header counts, for the ring frame that closes the loop; each is a
  // bare 16-byte frame header with no chunks.
  for (int i = 0; i < frames + 1; ++i) {
    std::string record(16, '\0');
    record[0] = 16;
    record[4] = char(0xFA);
    record[5] = char(0xF1);
    flic += record;
  }
  return flic;
}

int open_files(const Machine& m) {
  int n = 0;
  for (const DosFile& f : m.dos_files.handles) n += f.open;
  return n;
}

// A program of the stage alone, its result left in its context.
int stage_alone(int, char** argv) {
  bios_set_video_mode(0x13);
  *static_cast<ResultCode*>(program_context()) = run_animation_stage(argv[0]);
  return 0;
}

}  // namespace

TEST(AnimationStage, ThePreReadPassReadsTheWholeFileIn64000BytePieces) {
  // With no head the file is all 'x', so the pre-read pass can run to the end before the missing
  // flic header fails the stage.
  std::string path = temp_program(1079022, "");
  ScopedTestMachine m;
  bios_set_video_mode(0x13);
  EXPECT_EQ(run_animation_stage(path.c_str()), -3);
  // 16 pieces of 64,000 bytes, one of 55,022, then the end of the file; then the flic header.
  EXPECT_EQ(m->dos_files.reads, 17u + 1u);
  EXPECT_EQ(open_files(*m), 0);
  EXPECT_EQ(bios_get_video_mode(), 0x13);
  unlink(path.c_str());
}

TEST(AnimationStage, AKeyDuringPlaybackEndsItWithEverythingClosed) {
  std::string path = temp_program(128 + 16 * 501, fli_header_with_empty_frames(500));
  ScopedTestMachine m;
  // At 7/70 s a frame, 500 frames would last 50 seconds, so a key due at three seconds' worth of
  // timer clocks finds the animation still running.
  add_scripted_key(m.keys, ScriptedKey{false, PIT_INPUT_HZ * 3, 0x3920});
  bios_set_video_mode(0x13);
  EXPECT_EQ(run_animation_stage(path.c_str()), -10);
  EXPECT_EQ(open_files(*m), 0);
  EXPECT_EQ(bios_get_video_mode(), 0x13);
  EXPECT_EQ(m->pit.mode, 3);  // the frame clock gave the timer back in square-wave mode
  uint16_t code = 0;
  EXPECT_FALSE(bios_key_waiting(&code));  // the key was taken
  unlink(path.c_str());
}

TEST(AnimationStage, KeysTypedBeforeTheAnimationAreEmptiedAndDoNotCancelIt) {
  std::string path = temp_program(128 + 16 * 4, fli_header_with_empty_frames(3));
  ScopedTestMachine m;
  machine_push_key(*m, 0x1E61);
  machine_push_key(*m, 0x4800);
  bios_set_video_mode(0x13);
  EXPECT_EQ(run_animation_stage(path.c_str()), 0);
  // The fourth record, the ring frame, is not shown as a frame of its own.
  EXPECT_EQ(m.of_kind(MachineEventKind::FRAME).size(), 3u);
  unlink(path.c_str());
}

TEST(AnimationStage, WithoutMode13hNothingOfTheFileIsRead) {
  std::string path = temp_program(5000, fli_header_with_empty_frames(3));
  MachineConfig config = default_machine_config();
  config.refuses_mode_13h = true;
  ScopedTestMachine m(config);
  EXPECT_EQ(run_animation_stage(path.c_str()), -7);
  // The file exists and starts with a flic header, so a zero count shows that the mode is settled
  // before reading begins.
  EXPECT_EQ(m->dos_files.reads, 0u);
  EXPECT_EQ(open_files(*m), 0);
  unlink(path.c_str());
}

TEST(AnimationStage, AProgramPathThatCannotBeOpenedReadsNothingAndFailsTheOpen) {
  ScopedTestMachine m;
  // Mode 13h is set first so that the result comes from the failed open and not from the video
  // mode.
  bios_set_video_mode(0x13);
  EXPECT_EQ(run_animation_stage("/nonexistent/glimmerhold"), -5);
  EXPECT_EQ(m->dos_files.reads, 0u);
}

TEST(AnimationStage, FindsTheAnimationWhereTheRunWasStartedToLookAndNowhereElse) {
  ASSERT_EQ(animation_offset(), 0u) << "this test program's own slot was never packed";
  // A stand-in image of 300 bytes with the animation behind it, as a packed program has.
  constexpr uint32_t IMAGE_BYTES = 300;
  const std::string flic = fli_header_with_empty_frames(3);
  std::string path = temp_program(IMAGE_BYTES + flic.size(), std::string(IMAGE_BYTES, 'x') + flic);
  MachineConfig config = default_machine_config();
  config.program_path = path;
  ScopedTestMachine m(config);
  // As the image of another executable, then as its own (whose slot says 0: the stand-in image
  // is no flic), then as the other one again: no run takes over the offset of the one before.
  struct Run {
    uint32_t animation_offset;
    ResultCode result;
  };
  for (const Run& run : {Run{IMAGE_BYTES, 0}, Run{0, -3}, Run{IMAGE_BYTES, 0}}) {
    ResultCode result = 1;
    EXPECT_EQ(run_machine_program(*m, {stage_alone, &result, run.animation_offset}, 1, nullptr), 0);
    EXPECT_EQ(result, run.result) << "offset " << run.animation_offset;
    EXPECT_EQ(open_files(*m), 0);
  }
  EXPECT_EQ(m.of_kind(MachineEventKind::FRAME).size(), 6u);
  unlink(path.c_str());
}
