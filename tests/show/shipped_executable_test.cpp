// The shipped glimmerhold: the image, then one complete flic, and the image's length in its slot;
// and the program run as a process, the way a user starts it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flic/animation_slot.h"
#include "tools/pack/pack_executable.h"

namespace {

// Checks the packed program in two ways: as bytes, by finding the marker in the image, reading the
// offset stored behind it and comparing both halves with their sources; and as a process, by
// writing a variant to disk, starting it through a shell and comparing its output. Packing a tiny
// flic keeps the complete run short. read_file returns an empty vector when a file can't be
// opened, which is why the first test asserts that its inputs are not empty before using them.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian; at + 3 must lie inside the vector. The top byte is widened before the shift
// because a promoted int could not hold a value of 80h or more shifted by 24.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Collects each match so that callers can insist on exactly one; with two, it would be unclear
// which slot holds the offset.
std::vector<size_t> marker_places(const std::vector<uint8_t>& b) {
  std::vector<size_t> out;
  const char* marker = animation_offset_marker();
  // Adding on the left, instead of subtracting from size(), keeps the bound right for input
  // shorter than the marker: the loop then doesn't run.
  for (size_t i = 0; i + ANIMATION_OFFSET_MARKER_BYTES <= b.size(); ++i) {
    if (std::memcmp(b.data() + i, marker, ANIMATION_OFFSET_MARKER_BYTES) == 0) out.push_back(i);
  }
  return out;
}

struct ProcessRun {
  // The exit status, or -1 when the shell did not exit normally.
  int status;
  // Standard output and standard error together, in the order they arrived.
  std::string out;
};

// Runs the program at `path`, started from its own folder by a relative name, with the given
// standard input and no display or terminal.
ProcessRun run_process(const std::string& path, const std::string& input) {
  // The path must contain a slash: what precedes the last one becomes the working folder, the rest
  // the relative name.
  std::string dir = path.substr(0, path.rfind('/'));
  std::string name = path.substr(path.rfind('/') + 1);
  // Input goes through a file so that the program meets end of file right after the given bytes;
  // an empty string means end of file at once.
  char in_name[] = "/tmp/glimmer_stdin_XXXXXX";
  int fd = mkstemp(in_name);
  EXPECT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
  close(fd);
  // The redirections belong to the program's command, and since that command comes last, its exit
  // status becomes the shell's.
  std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY GLIMMERHOLD_FRONTEND=plain ./'" +
                        name + "' <" + in_name + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // Called only after the pipe has been drained; a child still writing could otherwise block on a
  // full pipe.
  int raw = pclose(pipe);
  // The shell opens this file by name, so it can go only once the shell has ended.
  unlink(in_name);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A 320x200 FLI of two empty frames and its ring frame.
std::vector<uint8_t> short_flic() {
  std::vector<uint8_t> flic(128, 0);
  put16(flic, 4, 0xAF11);
  put16(flic, 6, 2);
  put16(flic, 8, 320);
  put16(flic, 10, 200);
  flic[16] = 7;
  // Three records against a header count of 2: the third is the ring frame.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> record(16, 0);
    record[0] = 16;
    put16(record, 4, 0xF1FA);
    flic.insert(flic.end(), record.begin(), record.end());
  }
  // The total is 128 + 3 * 16 = 176, which fits the lowest byte of the size field; the other three
  // stay zero.
  flic[0] = static_cast<uint8_t>(flic.size());
  return flic;
}

std::string write_executable(const std::vector<uint8_t>& bytes, const char* name) {
  // The process id keeps test processes running at the same time from sharing a file.
  std::string path = testing::TempDir() + name + std::to_string(getpid());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is made executable and started.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  chmod(path.c_str(), 0755);
  return path;
}

// Compared with the very end of the output, so it has no final newline and nothing may be printed
// after it.
const std::string CREDITS =
    "Coding by      : Tavilorn        ≡ <Zarnok>\n"
    "VGA Artwork by : Grimmelt Varosk ≡ <Zarnok>\n\n"
    "─── Help with the VGA Artwork: ───\n"
    "Kelvash and Quillon Vesko";

}  // namespace

TEST(ShippedExecutable, IsTheImageFollowedByOneCompleteFlic) {
  std::vector<uint8_t> shipped = read_file(GLIMMERHOLD_PATH);
  std::vector<uint8_t> image = read_file(GLIMMERHOLD_IMAGE_PATH);
  std::vector<uint8_t> intro = read_file(GLIMMER_INTRO_PATH);
  ASSERT_FALSE(image.empty());
  ASSERT_FALSE(intro.empty());
  std::vector<size_t> places = marker_places(shipped);
  ASSERT_EQ(places.size(), 1u);
  uint32_t offset = u32(shipped, places[0] + ANIMATION_OFFSET_MARKER_BYTES);
  EXPECT_EQ(offset, image.size());
  // With the offset equal to the image size, this leaves room for exactly the intro behind the
  // image, which the comparisons below depend on.
  ASSERT_EQ(shipped.size(), image.size() + intro.size());
  // Apart from the slot, the image is the linked image as it was.
  std::vector<uint8_t> head(shipped.begin(), shipped.begin() + offset);
  // Packing filled these four bytes with the offset; clearing them gives back the zeros the linked
  // image holds there.
  for (int i = 0; i < 4; ++i) head[places[0] + ANIMATION_OFFSET_MARKER_BYTES + i] = 0;
  EXPECT_TRUE(head == image);
  EXPECT_EQ(u16(shipped, offset + 4), 0xAF11);
  EXPECT_EQ(u32(shipped, offset), shipped.size() - offset);  // the flic's size: the rest of the file
  EXPECT_EQ(u16(shipped, offset + 8), 320);
  EXPECT_EQ(u16(shipped, offset + 10), 200);
  EXPECT_EQ(u16(shipped, offset + 16), 7);
  EXPECT_TRUE(std::equal(intro.begin(), intro.end(), shipped.begin() + offset));
}

TEST(ShippedExecutable, WithOneKeyOnStandardInputPrintsTheTextsAndTheCredits) {
  std::vector<uint8_t> packed;
  PackReport report;
  ASSERT_GE(pack_bytes(read_file(GLIMMERHOLD_IMAGE_PATH), short_flic(), packed, report), 0);
  std::string path = write_executable(packed, "glimmer_short_show_");
  ProcessRun run = run_process(path, "x");
  // Removed before the checks, so a failing expectation leaves no file behind.
  unlink(path.c_str());
  EXPECT_EQ(run.status, 0) << run.out;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(run.out.rfind("Loading, Please Wait... ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("Performing Systems Check...\n■ Computer Found! =]"), std::string::npos);
  EXPECT_NE(run.out.find("Hit Something... "), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - CREDITS.size()), CREDITS) << run.out;
}

TEST(ShippedExecutable, NothingBehindTheImageGivesTheFailureLineWithTheFullPath) {
  std::vector<uint8_t> image = read_file(GLIMMERHOLD_IMAGE_PATH);
  std::vector<size_t> places = marker_places(image);
  ASSERT_EQ(places.size(), 1u);
  uint32_t length = static_cast<uint32_t>(image.size());
  // Fills the slot as packing would, but the offset now equals the file's length, so the place
  // where the flic should begin is the end of the file.
  std::memcpy(image.data() + places[0] + ANIMATION_OFFSET_MARKER_BYTES, &length, 4);
  std::string path = write_executable(image, "glimmer_bare_image_");
  // Started through a relative name; DOS hands the program its full path all the same.
  ProcessRun run = run_process(path, "");
  unlink(path.c_str());
  // The failure is reported in the text only; the exit status is still 0.
  EXPECT_EQ(run.status, 0);
  std::string want = "Had troubles with " + path + ".\nNot a flic file.\n";
  // Guards the subtraction below: with shorter output it would wrap and substr would throw.
  ASSERT_GE(run.out.size(), want.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - want.size()), want) << run.out;
}
