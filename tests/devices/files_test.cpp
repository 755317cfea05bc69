// Large blocks and file reads on the virtual PC's DOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/files.h"
#include "flic/result_text.h"
#include "platform/dos.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/flic_writer.h"
#include "tests/support/case_names.h"

namespace {

// A file of `size` bytes whose byte i is a value that differs from its neighbours.
struct PatternFile {
  std::string path;
  Bytes bytes;
  explicit PatternFile(size_t size) : path(temp_file_path("pattern")) {
    bytes.resize(size);
    // Neighbours differ by 131 or 132, and the i / 251 term keeps the pattern from repeating every
    // 256 bytes: byte 0 is 0, byte 256 is 1 and byte 65520 is 213. Data stored at the wrong
    // offset, for instance a second piece written over the first, therefore shows up.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + i / 251) & 0xFF);
    write_file(path, bytes);
  }
  ~PatternFile() { remove_file(path); }
};

TEST(HugeBlock, NewBlockIsZeroFilledAndGoesBackOnce) {
  ScopedTestMachine m;
  // The count of used DOS memory is the yardstick: it must rise with the allocation and return to
  // exactly this value, once, however often the block is freed.
  const uint64_t used_before = m->dos_memory.used;
  HugeBlock block{};
  ASSERT_EQ(alloc_huge(&block, 100000), RESULT_SUCCESS);
  ASSERT_NE(block.base, nullptr);
  EXPECT_EQ(block.data, block.base);
  for (uint32_t i = 0; i < 100000; ++i) ASSERT_EQ(block.data[i], 0) << "byte " << i;
  EXPECT_GT(m->dos_memory.used, used_before);
  free_huge(&block);
  EXPECT_EQ(block.base, nullptr);
  EXPECT_EQ(block.data, nullptr);
  EXPECT_EQ(m->dos_memory.used, used_before);
  free_huge(&block);  // released already: nothing happens
  EXPECT_EQ(m->dos_memory.used, used_before);
}

TEST(HugeBlock, ExhaustedMemoryGivesNoMemoryAndAnEmptyRecord) {
  ScopedTestMachine m;
  HugeBlock block{};
  EXPECT_EQ(alloc_huge(&block, 4u * 1024 * 1024), RESULT_NO_MEMORY) << "more than 640 KiB";
  EXPECT_EQ(block.base, nullptr);
  EXPECT_EQ(block.data, nullptr);
  // Freeing the empty record left by a failed allocation must not change the memory count.
  const uint64_t used = m->dos_memory.used;
  free_huge(&block);
  EXPECT_EQ(m->dos_memory.used, used);
  // Makes the very next allocation fail. Sixteen bytes would otherwise fit, so this covers a
  // refusal that has nothing to do with size.
  m->dos_memory.fail_allocation = m->dos_memory.allocations + 1;
  EXPECT_EQ(alloc_huge(&block, 16), RESULT_NO_MEMORY);
  EXPECT_EQ(block.base, nullptr);
}

struct OpenFailureCase {
  const char* name;
  const char* path;
  const char* text;  // the system's text for the failure, as DOS gives it
};

const OpenFailureCase OPEN_FAILURES[] = {
    {"missing_file", "/nonexistent-dir/no-such-file.fli", "No such file or directory"},
    {"directory", "/tmp", "Permission denied"},
};

class OpenReadOnly : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenReadOnly, FailsWithOpenFailedAndTheSystemsTextAndNoHandle) {
  const OpenFailureCase& c = GetParam();
  ScopedTestMachine m;
  // Starts as a plausible handle, so the check below proves that the failed open overwrote it with
  // a negative value.
  int16_t handle = 3;
  EXPECT_EQ(open_read_only(&handle, c.path), RESULT_OPEN_FAILED);
  EXPECT_LT(handle, 0);
  // The text for this code is not fixed: it follows the cause of the latest failure, so it has to
  // be read before another operation fails.
  EXPECT_STREQ(result_text(RESULT_OPEN_FAILED), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenReadOnly, ::testing::ValuesIn(OPEN_FAILURES), CaseNameField());

TEST(OpenReadOnlyHandles, RunningOutGivesTooManyOpenFiles) {
  ScopedTestMachine m;
  PatternFile file(10);
  std::vector<int16_t> handles;
  ResultCode result = RESULT_SUCCESS;
  // Opens the same file until DOS refuses. The limit of 40 only keeps the loop finite should no
  // refusal come; the handles collected on the way are closed at the end.
  for (int i = 0; i < 40 && result == RESULT_SUCCESS; ++i) {
    int16_t handle = -1;
    result = open_read_only(&handle, file.path.c_str());
    if (result == RESULT_SUCCESS) handles.push_back(handle);
  }
  EXPECT_EQ(result, RESULT_OPEN_FAILED);
  EXPECT_STREQ(result_text(RESULT_OPEN_FAILED), "Too many open files");
  for (int16_t handle : handles) dos_close(handle);
}

TEST(ReadBytes, ShortReadAtTheEndIsNotAnErrorAndKeepsTheRest) {
  ScopedTestMachine m;
  PatternFile file(5);
  int16_t handle = -1;
  ASSERT_EQ(open_read_only(&handle, file.path.c_str()), RESULT_SUCCESS);
  uint8_t buffer[8];
  // The file has 5 bytes and 8 are requested. The filler shows that the last 3 bytes of the buffer
  // are left as they were, neither cleared nor overwritten.
  std::fill(std::begin(buffer), std::end(buffer), 0xAA);
  EXPECT_EQ(read_bytes(handle, buffer, 8), RESULT_SUCCESS);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], file.bytes[static_cast<size_t>(i)]);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(buffer[i], 0xAA);
  dos_close(handle);
}

TEST(ReadBytes, ClosedHandleGivesReadFailedWithBadFileNumber) {
  ScopedTestMachine m;
  uint8_t buffer[4];
  // No file was opened on this machine, so handle 12 refers to nothing.
  EXPECT_EQ(read_bytes(12, buffer, 4), RESULT_READ_FAILED);
  EXPECT_STREQ(result_text(RESULT_READ_FAILED), "Bad file number");
}

// A byte count and the number of DOS reads it must take.
struct PieceCase {
  uint32_t count;
  uint32_t requests;
};

class ReadHugePieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(ReadHugePieces, ReadsInPiecesOfAtMost65520BytesEachBehindThePrevious) {
  const PieceCase c = GetParam();
  MachineConfig config = default_machine_config();
  config.memory_bytes = 4u * 1024 * 1024;
  ScopedTestMachine m(config);
  // The file is 7 bytes longer than the request and the block 16 bytes longer, so a read that goes
  // too far has data to fetch and leaves it in a tail that must stay zero.
  PatternFile file(c.count + 7);
  int16_t handle = -1;
  ASSERT_EQ(open_read_only(&handle, file.path.c_str()), RESULT_SUCCESS);
  HugeBlock block{};
  ASSERT_EQ(alloc_huge(&block, c.count + 16), RESULT_SUCCESS);
  // Later pieces go to higher addresses, yet the caller's record must still point to the start
  // afterwards; free_huge depends on it.
  const HugeBlock before = block;
  const uint32_t reads_before = m->dos_files.reads;
  EXPECT_EQ(read_huge(handle, &block, c.count), RESULT_SUCCESS);
  EXPECT_EQ(m->dos_files.reads - reads_before, c.requests);
  EXPECT_EQ(block.data, before.data);
  EXPECT_EQ(block.base, before.base);
  for (uint32_t i = 0; i < c.count; ++i) ASSERT_EQ(block.data[i], file.bytes[i]) << "byte " << i;
  for (uint32_t i = c.count; i < c.count + 16; ++i) ASSERT_EQ(block.data[i], 0) << "byte " << i;
  free_huge(&block);
  dos_close(handle);
}

// The counts sit on both sides of the piece limit. For example, 200000 = 3 * 65520 + 3440 takes
// four requests, while 131040 is exactly two pieces and must not cause an empty third one.
INSTANTIATE_TEST_SUITE_P(Counts, ReadHugePieces,
                         ::testing::Values(PieceCase{0, 0}, PieceCase{1, 1}, PieceCase{65520, 1},
                                           PieceCase{65521, 2}, PieceCase{131040, 2},
                                           PieceCase{200000, 4}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, giving for
                           // example 65521_bytes_in_2_requests.
                           return std::to_string(info.param.count) + "_bytes_in_" +
                                  std::to_string(info.param.requests) + "_requests";
                         });

TEST(ReadHuge, FileEndingEarlyLeavesTheTailOfAFreshBlockZero) {
  ScopedTestMachine m;
  PatternFile file(70000);
  int16_t handle = -1;
  ASSERT_EQ(open_read_only(&handle, file.path.c_str()), RESULT_SUCCESS);
  HugeBlock block{};
  ASSERT_EQ(alloc_huge(&block, 140000), RESULT_SUCCESS);
  const uint32_t reads_before = m->dos_files.reads;
  EXPECT_EQ(read_huge(handle, &block, 140000), RESULT_SUCCESS);
  // The pieces are 65520, 65520 and 8960 bytes. The second receives only the 4480 bytes left in
  // the file and the third none, and neither counts as an error.
  EXPECT_EQ(m->dos_files.reads - reads_before, 3u) << "requests go on past the end of the file";
  for (uint32_t i = 0; i < 70000; ++i) ASSERT_EQ(block.data[i], file.bytes[i]);
  for (uint32_t i = 70000; i < 140000; ++i) ASSERT_EQ(block.data[i], 0);
  free_huge(&block);
  dos_close(handle);
}

TEST(ReadHuge, FailingPieceEndsTheReadAndKeepsTheEarlierOnes) {
  ScopedTestMachine m;
  PatternFile file(140000);
  int16_t handle = -1;
  ASSERT_EQ(open_read_only(&handle, file.path.c_str()), RESULT_SUCCESS);
  HugeBlock block{};
  ASSERT_EQ(alloc_huge(&block, 140000), RESULT_SUCCESS);
  // Read requests are numbered from the machine's start, so this picks the second one made by
  // read_huge. The first piece must survive and everything behind it stay zero.
  m->dos_files.fail_read = m->dos_files.reads + 2;
  EXPECT_EQ(read_huge(handle, &block, 140000), RESULT_READ_FAILED);
  EXPECT_EQ(m->dos_files.reads, m->dos_files.fail_read) << "no request after the failing one";
  for (uint32_t i = 0; i < MAX_READ_PIECE; ++i) ASSERT_EQ(block.data[i], file.bytes[i]);
  for (uint32_t i = MAX_READ_PIECE; i < 140000; ++i) ASSERT_EQ(block.data[i], 0);
  free_huge(&block);
  dos_close(handle);
}

}  // namespace
