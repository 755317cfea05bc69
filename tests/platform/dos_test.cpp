// DOS services: the console and its ANSI driver, key input, files, memory and the clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/video_memory.h"
#include "tests/support/machine_fixture.h"

namespace {

// A text cell takes two bytes, the character and then its attribute, 80 cells to a row: row 15,
// column 1 is at (15 * 80 + 1) * 2 = 2402, its attribute at 2403. Neither helper checks its range.
uint8_t char_at(int row, int column) { return video_memory_b800()[(row * 80 + column) * 2]; }
uint8_t attribute_at(int row, int column) { return video_memory_b800()[(row * 80 + column) * 2 + 1]; }

std::string temp_file(const std::string& contents) {
  // mkstemp writes the chosen name over the X's, so this must be a writable array. The caller
  // unlinks the file.
  char name[] = "/tmp/glimmer_dos_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
  close(fd);
  return name;
}

uint8_t g_chars[4];
// An extended key takes two reads and a plain one takes one, so these three reads use up two keys.
// The 7 comes back as the program's exit status.
int read_two_chars(int, char**) {
  g_chars[0] = dos_read_char_no_echo();
  g_chars[1] = dos_read_char_no_echo();
  g_chars[2] = dos_read_char_no_echo();
  return 7;
}

// Has no way out of its own: a run ends when a key read ends the program, and the caller sees the
// status that gives.
int read_forever(int, char**) {
  for (;;) dos_read_char_no_echo();
}

}  // namespace

TEST(DosConsole, CursorSequencesMoveToTheRowAndCharactersKeepTheCellAttribute) {
  ScopedTestMachine m;
  video_memory_b800()[(15 * 80 + 0) * 2 + 1] = 0x0F;
  // ANSI rows and columns count from 1 and a missing column means 1, so `16H` goes to row 15,
  // column 0. The CR of the line end brings the column back from 2 to 0.
  dos_printf("\x1B[16HAB\n");
  EXPECT_EQ(char_at(15, 0), 'A');
  EXPECT_EQ(char_at(15, 1), 'B');
  EXPECT_EQ(attribute_at(15, 0), 0x0F);
  EXPECT_EQ(attribute_at(15, 1), 0x07);
  EXPECT_EQ(m->vga.cursor_row, 16);
  EXPECT_EQ(m->vga.cursor_column, 0);
  // The C library's text mode sends "\n" as CR LF.
  EXPECT_EQ(m.console_text(), "\x1B[16HAB\r\n");
}

TEST(DosConsole, ALineFeedOnTheLastRowScrollsTheScreen) {
  ScopedTestMachine m;
  // Row 25 is index 24, the last one. The line feed there moves the screen up by one row: "bottom"
  // ends on row 23, "top" is lost, and the cursor stays on a blank row 24.
  dos_printf("\x1B[1Htop\x1B[25Hbottom\n");
  EXPECT_EQ(char_at(23, 0), 'b');
  EXPECT_EQ(char_at(24, 0), ' ');
  EXPECT_EQ(m->vga.cursor_row, 24);
  EXPECT_NE(char_at(0, 0), 't');
}

TEST(DosConsole, ExtendedKeysArriveAsZeroThenScanCode) {
  ScopedTestMachine m;
  // A key code has the scan code in its high byte and the character in its low byte. A low byte of
  // 0 marks an extended key: 0x4800 is read as 0, then 0x48, while 0x1E61 gives just 0x61.
  machine_push_key(*m, 0x4800);  // up arrow
  machine_push_key(*m, 0x1E61);  // 'a'
  EXPECT_EQ(run_machine_program(*m, {read_two_chars}, 1, nullptr), 7);
  EXPECT_EQ(g_chars[0], 0);
  EXPECT_EQ(g_chars[1], 0x48);
  EXPECT_EQ(g_chars[2], 'a');
}

TEST(DosConsole, BreakEndsTheProgramWithCaretC) {
  // 0x2E03 is Ctrl-C, character 3; 0x0000 is the word the BIOS stores for Ctrl-Break. A new
  // machine for each keeps the first one's console text out of the second check.
  for (uint16_t code : {uint16_t{0x2E03}, uint16_t{0x0000}}) {
    ScopedTestMachine m;
    machine_push_key(*m, code);
    EXPECT_EQ(run_machine_program(*m, {read_forever}, 1, nullptr), BREAK_EXIT_STATUS);
    EXPECT_EQ(m.console_text(), "^C\r\n");
  }
}

TEST(DosConsole, AKeyWaitThatNoScriptCanAnswerEndsTheRun) {
  ScopedTestMachine m;
  add_scripted_key(m.keys, ScriptedKey{true, 0, 0x1C0D});
  add_scripted_key(m.keys, ScriptedKey{false, PIT_INPUT_HZ * 5, 0x3920});
  EXPECT_EQ(run_machine_program(*m, {read_forever}, 1, nullptr), NO_KEY_EXIT_STATUS);
  auto keys = m.of_kind(MachineEventKind::KEY);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].value, 0x1C0D);
  EXPECT_GE(keys[1].time, PIT_INPUT_HZ * 5);
}

TEST(DosConsole, InputStatusSeesThePendingScanCode) {
  ScopedTestMachine m;
  EXPECT_EQ(dos_input_status(), 0);
  machine_push_key(*m, 0x3B00);  // F1
  EXPECT_NE(dos_input_status(), 0);
  EXPECT_EQ(dos_read_char_no_echo(), 0);
  // The key's first half has been read, but its scan code is still owed, and the status must count
  // that as input.
  EXPECT_NE(dos_input_status(), 0);
  EXPECT_EQ(dos_read_char_no_echo(), 0x3B);
  EXPECT_EQ(dos_input_status(), 0);
}

TEST(BiosKeyboard, TheBufferHoldsFifteenKeys) {
  ScopedTestMachine m;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(machine_push_key(*m, static_cast<uint16_t>(0x1E61 + i)));
  // A sixteenth key is refused and the oldest is not overwritten: the next peek still finds
  // 0x1E61, the first one pushed.
  EXPECT_FALSE(machine_push_key(*m, 0x1E61));
  uint16_t code = 0;
  EXPECT_TRUE(bios_key_waiting(&code));
  EXPECT_EQ(code, 0x1E61);
  EXPECT_TRUE(bios_key_waiting(&code));  // still there
  EXPECT_EQ(bios_read_key(), 0x1E61);
  EXPECT_EQ(bios_read_key(), 0x1E62);
}

TEST(DosFiles, ErrorsCarryTheirStandardTexts) {
  ScopedTestMachine m;
  EXPECT_LT(dos_open_read_only("/nonexistent/glimmer.exe"), 0);
  EXPECT_STREQ(dos_error_text(), "No such file or directory");
  EXPECT_LT(dos_open_read_only("/tmp"), 0);
  EXPECT_STREQ(dos_error_text(), "Permission denied");
  // Handle 12 is not open, so the call has to fail on the handle, whatever the buffer is.
  EXPECT_EQ(dos_read(12, nullptr, 1), -1);
  EXPECT_STREQ(dos_error_text(), "Bad file number");
  EXPECT_EQ(dos_eof(3), -1);
  EXPECT_EQ(dos_close(19), -1);
}

TEST(DosFiles, FifteenHandlesThenTooManyOpenFiles) {
  ScopedTestMachine m;
  std::string path = temp_file("x");
  // Handles 0 to 4 are the ones DOS opens for a program, so files get 5 to 19, the lowest free
  // number first; that is why closing 9 makes 9 the next one given.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(dos_open_read_only(path.c_str()), 5 + i);
  EXPECT_LT(dos_open_read_only(path.c_str()), 0);
  EXPECT_STREQ(dos_error_text(), "Too many open files");
  EXPECT_EQ(dos_close(9), 0);
  EXPECT_EQ(dos_open_read_only(path.c_str()), 9);
  unlink(path.c_str());
}

TEST(DosFiles, ReadsSeeksAndTheEndOfFile) {
  ScopedTestMachine m;
  std::string path = temp_file("0123456789");
  int16_t h = dos_open_read_only(path.c_str());
  ASSERT_GE(h, 0);
  char buffer[16] = {};
  EXPECT_EQ(dos_eof(h), 0);
  EXPECT_EQ(dos_read(h, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(dos_seek(h, 8), 8);
  EXPECT_EQ(dos_read(h, buffer, 16), 2);  // a short read at the end is no error
  EXPECT_EQ(dos_eof(h), 1);
  EXPECT_EQ(dos_read(h, buffer, 16), 0);
  // `fail_read` is the number of the read to fail, in the count kept by `reads`, so one more than
  // the count hits the next read.
  m->dos_files.fail_read = m->dos_files.reads + 1;
  EXPECT_EQ(dos_read(h, buffer, 1), -1);
  EXPECT_STREQ(dos_error_text(), "Read fault");
  EXPECT_EQ(dos_close(h), 0);
  EXPECT_EQ(dos_close(h), -1);
  unlink(path.c_str());
}

namespace {

// A step of a program reading a file: a seek (`seek` set) or a read of `count` bytes.
struct FileStep {
  bool seek;
  uint32_t value;  // the position for a seek, the byte count for a read
};

struct ReadPatternCase {
  const char* name;
  uint32_t file_bytes;
  std::vector<FileStep> steps;
};

std::string counting_bytes(uint32_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat after 256 bytes. The i / 251 term shifts the pattern: byte 0 is 0 but
  // byte 256 is (1792 + 1) & 0xFF = 1, so a read from the wrong 256-byte block shows.
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

}  // namespace

// However a program's reads and seeks fall across the pieces the host is asked for, each read
// gives the file's own bytes from its position, a short count only at the end, and the
// end-of-file test agrees with the position.
TEST(DosFiles, ReadsGiveTheFilesBytesHoweverTheyFallAcrossTheReadAhead) {
  const uint32_t AHEAD = READ_AHEAD_BYTES;
  // Reading AHEAD - 3 bytes leaves three of the first AHEAD, so the read of 7 after it needs four
  // more from beyond. In the 500-byte file, the read at 900 gives nothing and the one at 490 gives
  // 10 of its 100.
  const ReadPatternCase cases[] = {
      {"headers and bodies", 3 * AHEAD + 100, {{false, 16}, {false, 5000}, {false, 16}, {false, 12000}, {false, 16}, {false, 40000}, {false, 16}}},
      {"reads across a piece's end", 2 * AHEAD, {{false, AHEAD - 3}, {false, 7}, {false, AHEAD}, {false, 9}}},
      {"a read larger than a piece", 4 * AHEAD, {{false, 10}, {false, 3 * AHEAD}, {false, 30}}},
      {"seeks back inside the piece held", AHEAD, {{false, 100}, {true, 20}, {false, 50}, {true, 99}, {false, 1}}},
      {"seeks past the piece held and back", 3 * AHEAD, {{false, 8}, {true, 2 * AHEAD + 5}, {false, 40}, {true, 3}, {false, 40}}},
      {"a seek past the end", 500, {{true, 900}, {false, 10}, {true, 490}, {false, 100}}},
      {"an empty file", 0, {{false, 10}, {false, 0}}},
  };
  for (const ReadPatternCase& c : cases) {
    ScopedTestMachine m;
    const std::string bytes = counting_bytes(c.file_bytes);
    const std::string path = temp_file(bytes);
    const int16_t h = dos_open_read_only(path.c_str());
    ASSERT_GE(h, 0) << c.name;
    // A second file read in between: the read-ahead of one is never the other's.
    const std::string other_path = temp_file(std::string(3 * AHEAD, 'z'));
    const int16_t other = dos_open_read_only(other_path.c_str());
    ASSERT_GE(other, 0) << c.name;
    uint64_t position = 0;
    std::vector<char> buffer(65535);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const FileStep& step = c.steps[i];
      if (step.seek) {
        EXPECT_EQ(dos_seek(h, step.value), static_cast<int32_t>(step.value)) << c.name << " " << i;
        position = step.value;
      } else {
        const uint64_t left = position < bytes.size() ? bytes.size() - position : 0;
        const uint64_t expected = std::min<uint64_t>(step.value, left);
        // The count is 16 bits wide, so a step may ask for at most 65535, the buffer's size; the
        // cast would cut a larger one and it would no longer match `expected`.
        ASSERT_EQ(dos_read(h, buffer.data(), static_cast<uint16_t>(step.value)),
                  static_cast<int32_t>(expected))
            << c.name << " step " << i;
        // substr throws when the position lies beyond the string's end, as at 900 of 500, so the
        // empty result is built without it.
        const std::string wanted = expected == 0 ? std::string() : bytes.substr(position, expected);
        EXPECT_EQ(std::string(buffer.data(), expected), wanted)
            << c.name << " step " << i;
        position += expected;
      }
      EXPECT_EQ(dos_eof(h), position >= bytes.size() ? 1 : 0) << c.name << " step " << i;
      char z = 0;
      EXPECT_EQ(dos_read(other, &z, 1), 1) << c.name;
      EXPECT_EQ(z, 'z') << c.name;
    }
    // The handle's number goes to the next file opened: it reads that file, not what the
    // handle's last read left held.
    EXPECT_EQ(dos_seek(h, 0), 0);
    // Unless the file is empty, this leaves its bytes held under the handle just before the close,
    // the state that the next file's first read must not see.
    EXPECT_EQ(dos_read(h, buffer.data(), 1), c.file_bytes > 0 ? 1 : 0) << c.name;
    EXPECT_EQ(dos_close(h), 0);
    const std::string next_path = temp_file(std::string(100, 'n'));
    ASSERT_EQ(dos_open_read_only(next_path.c_str()), h) << c.name;
    EXPECT_EQ(dos_read(h, buffer.data(), 200), 100) << c.name;
    EXPECT_EQ(std::string(buffer.data(), 100), std::string(100, 'n')) << c.name;
    dos_close(h);
    dos_close(other);
    unlink(path.c_str());
    unlink(other_path.c_str());
    unlink(next_path.c_str());
  }
}

TEST(DosMemory, BlocksAreZeroedAndCountedAgainstTheMachinesMemory) {
  MachineConfig config = default_machine_config();
  config.memory_bytes = 100000;
  ScopedTestMachine m(config);
  auto* a = static_cast<uint8_t*>(dos_alloc_block(60000));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[59999], 0);
  EXPECT_EQ(dos_alloc_block(60000), nullptr);
  dos_free_block(a);
  void* b = dos_alloc_block(60000);
  EXPECT_NE(b, nullptr);
  dos_free_block(b);
  // With even one byte added in 32 bits this size wraps to 0, so the limit must hold without
  // relying on such a sum.
  EXPECT_EQ(dos_alloc_block(0xFFFFFFFFu), nullptr);
}

TEST(DosMemory, TheInjectedFailureHitsExactlyThatAllocation) {
  ScopedTestMachine m;
  // Allocations count from 1: the second fails and the third succeeds, so the failure does not
  // last.
  m->dos_memory.fail_allocation = 2;
  void* first = dos_far_alloc(16);
  void* second = dos_far_alloc(16);
  void* third = dos_far_alloc(16);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  dos_far_free(first);
  dos_far_free(third);
}

// Frees and closes nothing, so what it took must be given back when its run ends. The file gets
// handle 5, the first one for files.
int leave_memory_and_files(int, char**) {
  dos_far_alloc(5120);
  dos_alloc_block(100000);
  dos_open_read_only("/proc/self/exe");
  return 0;
}

TEST(DosMemory, WhatAProgramLeavesGoesBackToDosAtItsExit) {
  ScopedTestMachine m;
  EXPECT_EQ(run_machine_program(*m, {leave_memory_and_files}, 1, nullptr), 0);
  EXPECT_EQ(m->dos_memory.used, 0u);
  EXPECT_EQ(m->dos_memory.blocks, nullptr);
  EXPECT_FALSE(m->dos_files.handles[5].open);
}

TEST(DosClock, TheElapsedClockStepsWithTheTimerTick) {
  ScopedTestMachine m;
  m->dos_clock.start_ms = dos_elapsed_ms();
  int32_t previous = 0;
  m->dos_clock.last_ms = -1;
  // Nothing in the loop moves the machine on, so dos_elapsed_ms itself must reach a new step. A
  // tick of 65536 / 1193182 s is about 54.9 ms, which in whole hundredths gives steps of 50 or 60.
  for (int i = 0; i < 40; ++i) {
    int32_t now = dos_elapsed_ms();
    if (i > 0) {
      // Each reading is a new step: DOS keeps time in hundredths, updated at each tick.
      EXPECT_GE(now - previous, 50);
      EXPECT_LE(now - previous, 60);
    }
    previous = now;
  }
}
