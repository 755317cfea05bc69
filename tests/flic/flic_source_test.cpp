// Opening a flic: header checks, FLI to FLC alignment, the file position left for frame 1.
#include <gtest/gtest.h>

#include <string>

#include "flic/animation_slot.h"
#include "flic/flic_source.h"
#include "flic/frame_records.h"
#include "flic/players.h"
#include "platform/dos.h"
#include "tests/support/flic_writer.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/case_names.h"

namespace {

// Opens flics through the virtual PC's DOS files and checks the reader that comes back. The tests
// write a file, open it at an offset, then compare the header fields and read on from the handle
// to see where the open left the file position. Failed opens and closes are judged by two shared
// helpers: all_zero for the reader and open_files for leaked handles. A ScopedTestMachine has to
// exist before any open, because the handles belong to it; the centring tests at the end open
// nothing and do without one.
struct TempFlic {
  std::string path;
  explicit TempFlic(const Bytes& bytes) : path(temp_file_path("flic")) { write_file(path, bytes); }
  ~TempFlic() { remove_file(path); }
};

// Tests compare this with a count taken before the open, so handles that the machine may hold from
// its start do not matter.
int open_files(const Machine& machine) {
  int n = 0;
  for (const DosFile& file : machine.dos_files.handles) n += file.open ? 1 : 0;
  return n;
}

// The four bytes at the file's current position.
uint32_t next_dword(int16_t handle) {
  uint8_t b[4] = {};
  // Moves the file position on by four, so a second call reads the next four bytes. The result is
  // not checked: bytes that a short read leaves out stay 0 from the initializer.
  dos_read(handle, b, 4);
  // The top byte is widened to unsigned before its shift; as a plain int, a value of 0x80 or more
  // would be shifted into the sign bit.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
}

// Compares field by field, so a field added to the reader goes unchecked until it is listed here
// too.
bool all_zero(const FlicReader& r) {
  return r.header.size == 0 && r.header.magic == 0 && r.header.frames == 0 && r.header.width == 0 &&
         r.header.height == 0 && r.header.speed == 0 && r.header.frame1_offset == 0 &&
         r.header.frame2_offset == 0 && r.source.back_end == nullptr && r.source.handle == 0 &&
         r.source.file_offset == 0 && r.source.at == 0 && r.origin_x == 0 && r.origin_y == 0;
}

struct SpeedCase {
  uint32_t jiffies;
  uint32_t ms;
};

class FliSpeed : public ::testing::TestWithParam<SpeedCase> {};

// The open turns an FLI's speed into speed * 1000 / 70: 5 jiffies give 5000 / 70 = 71. For
// 0x7FFFFFFF the product is 500 * 2^32 - 1000, which wraps to -1000 and gives -14, or 0xFFFFFFF2.
TEST_P(FliSpeed, BecomesMilliseconds) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.speed = GetParam().jiffies;
  TempFlic file(flic_file(fields, {}));
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  EXPECT_EQ(reader.header.speed, GetParam().ms) << GetParam().jiffies << " jiffies";
  close_flic_source(reader);
}

// Signed 32-bit: the product wraps and the quotient is truncated toward zero.
INSTANTIATE_TEST_SUITE_P(Jiffies, FliSpeed,
                         ::testing::Values(SpeedCase{7, 100}, SpeedCase{1, 14}, SpeedCase{5, 71},
                                           SpeedCase{0, 0}, SpeedCase{70, 1000},
                                           SpeedCase{0xFFFFFFFB, 0xFFFFFFB9},   // -5 -> -71
                                           SpeedCase{0x7FFFFFFF, 0xFFFFFFF2}),
                         [](const auto& info) {
                           // Named by the signed value, so 0xFFFFFFFB appears as -5, the number
                           // that the division works on.
                           const auto jiffies = static_cast<int32_t>(info.param.jiffies);
                           return case_name(std::to_string(jiffies) + " jiffies");
                         });  // wraps: -1000 / 70

TEST(OpenFlicSource, FliIsLeftAtItsFirstFrameWhateverOffset80Holds) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.frames = 1;
  // An FLI's first frame comes straight after the 128-byte header, so the open must replace this
  // value with 128 instead of seeking to it.
  fields.frame1_offset = 0x5555;
  fields.frame2_offset = 0;
  const Bytes frame = frame_record_raw(16, 0xF1FA, 0, {});
  TempFlic file(flic_file(fields, {frame}));
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  EXPECT_EQ(reader.header.magic, FLI_MAGIC);
  EXPECT_EQ(reader.header.frame1_offset, 128u);
  EXPECT_EQ(reader.header.frames, 1);
  EXPECT_EQ(reader.header.width, 320);
  EXPECT_EQ(reader.header.height, 200);
  // The position is checked by what lies there: a record begins with its size, and this one is a
  // bare 16-byte header.
  EXPECT_EQ(next_dword(reader.source.handle), 16u) << "the first frame's size";
  close_flic_source(reader);
}

TEST(OpenFlicSource, FlcKeepsItsSpeedAndIsLeftAtFrame1Offset) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.magic = FLC_MAGIC;
  fields.speed = 33;
  fields.frames = 1;
  fields.frame1_offset = 200;
  Bytes bytes = flic_file(fields, {});
  // Filler from byte 128 to 200: an open that stopped right behind the header would read
  // 0x99999999 here.
  bytes.resize(200, 0x99);
  // The size is a mark to recognise the record by, not its true length; no frame is loaded in this
  // test.
  put_bytes(bytes, frame_record_raw(0x4321, 0xF1FA, 0, {}));
  TempFlic file(bytes);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  EXPECT_EQ(reader.header.speed, 33u);
  EXPECT_EQ(reader.header.frame1_offset, 200u);
  EXPECT_EQ(next_dword(reader.source.handle), 0x4321u);
  close_flic_source(reader);
}

TEST(OpenFlicSource, FlcWithoutFrame1OffsetIsLeftAtTheHeaderAndItsFirstFrameIsBad) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.magic = FLC_MAGIC;
  fields.frames = 1;
  Bytes bytes = flic_header(fields);  // frame1_offset stays 0
  put_bytes(bytes, empty_frame());
  TempFlic file(bytes);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  EXPECT_EQ(reader.header.frame1_offset, 0u);
  // With offset 0 the flic's own header is read as a frame record. Its bytes 4 and 5 hold 0xAF12
  // where 0xF1FA is needed, so the load fails although a good record lies at 128. Nothing gets
  // drawn, so an empty surface will do.
  EXPECT_EQ(load_next_frame(reader, DisplaySurface{}), RESULT_BAD_FRAME);
  close_flic_source(reader);
}

TEST(OpenFlicSource, FlicBehindOtherBytesIsFoundAtItsOffset) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.frames = 1;
  Bytes bytes(1000, 0x12);
  put_bytes(bytes, flic_file(fields, {frame_record_raw(0x777, 0xF1FA, 0, {})}));
  TempFlic file(bytes);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 1000), RESULT_SUCCESS);
  EXPECT_EQ(reader.source.file_offset, 1000u);
  EXPECT_EQ(next_dword(reader.source.handle), 0x777u);
  seek_in_flic(reader, 4);
  // This seek lands at 1004 in the file. The dword there holds the magic in its low half and the
  // next header field above it, hence the mask.
  EXPECT_EQ(next_dword(reader.source.handle) & 0xFFFF, FLI_MAGIC) << "seeks count from the flic's start";
  close_flic_source(reader);
}

TEST(OpenFlicSource, AFrameOffsetPast4GiBWrapsAsADosLong) {
  // Behind 1000 bytes, a first frame said to be 0xFFFFFF00 bytes into the flic is 744 bytes into
  // the file: the DOS program's position was its two unsigned longs' sum, modulo 2^32.
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.magic = FLC_MAGIC;
  fields.frames = 1;
  // This is 2^32 - 256, so added to 1000 it wraps to 1000 - 256 = 744.
  fields.frame1_offset = 0xFFFFFF00;
  Bytes bytes(744, 0x12);
  put_bytes(bytes, frame_record_raw(0x5A5A, 0xF1FA, 0, {}));
  bytes.resize(1000, 0x12);
  put_bytes(bytes, flic_file(fields, {}));
  TempFlic file(bytes);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 1000), RESULT_SUCCESS);
  EXPECT_EQ(next_dword(reader.source.handle), 0x5A5Au);
  close_flic_source(reader);
}

TEST(OpenFlicSource, ProgramPathOpensTheFlicAtTheAnimationOffset) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.frames = 3;
  // open_flic_source takes no offset and uses animation_offset(), so the flic is put exactly
  // there, behind filler.
  Bytes bytes(animation_offset(), 0x4D);
  put_bytes(bytes, flic_file(fields, {}));
  TempFlic file(bytes);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source(&reader, file.path.c_str()), RESULT_SUCCESS);
  EXPECT_EQ(reader.source.file_offset, animation_offset());
  EXPECT_EQ(reader.header.frames, 3);
  close_flic_source(reader);
}

struct RejectCase {
  const char* name;
  Bytes bytes;
};

class OpenFlicSourceRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(OpenFlicSourceRejects, NotAFlicClosesTheFileAndClearsTheReader) {
  ScopedTestMachine m;
  TempFlic file(GetParam().bytes);
  const int files_before = open_files(*m);
  FlicReader reader{};
  // Set by hand to a value other than 0, so that all_zero proves the failed open cleared the
  // reader and did not merely leave it as it was.
  reader.origin_x = 9;
  EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_NOT_FLIC);
  EXPECT_TRUE(all_zero(reader));
  EXPECT_EQ(open_files(*m), files_before);
}

// The short file ends after 0x11, the low byte of the FLI magic, so a header begun but not
// readable up to its magic is also no flic. 0xAF13 is one above the FLC magic.
INSTANTIATE_TEST_SUITE_P(Files, OpenFlicSourceRejects,
                         ::testing::Values(RejectCase{"empty", {}},
                                           RejectCase{"short", {0x80, 0, 0, 0, 0x11}},
                                           RejectCase{"wrong magic", [] {
                                                        FlicHeaderFields f;
                                                        f.magic = 0xAF13;
                                                        return flic_header(f);
                                                      }()},
                                           RejectCase{"executable", Bytes(4096, 0x7F)}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest accepts letters, digits and underscores in a test name, so
                           // the spaces are replaced.
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST(OpenFlicSource, MissingFileFailsToOpenAndKeepsOnlyTheHandle) {
  ScopedTestMachine m;
  FlicReader reader{};
  EXPECT_EQ(open_flic_source_at(&reader, "/nonexistent-dir/show.exe", 0), RESULT_OPEN_FAILED);
  EXPECT_LT(reader.source.handle, 0);
  // The negative handle from the failed open is the one field allowed to stay; once it is out of
  // the way, the rest must be zero.
  reader.source.handle = 0;
  EXPECT_TRUE(all_zero(reader));
}

TEST(OpenFlicSource, FailedHeaderReadClosesTheFile) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  TempFlic file(flic_file(fields, {}));
  const int files_before = open_files(*m);
  // Picks the next read by its running number, which is the open's read of the header. The file
  // itself is good, so the failure can come from nowhere else, and it must not be reported as
  // RESULT_NOT_FLIC.
  m->dos_files.fail_read = m->dos_files.reads + 1;
  FlicReader reader{};
  EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_READ_FAILED);
  EXPECT_TRUE(all_zero(reader));
  EXPECT_EQ(open_files(*m), files_before);
}

TEST(CloseFlicSource, LeavesTheReaderAllZeroAndTheFileClosed) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  TempFlic file(flic_file(fields, {}));
  const int files_before = open_files(*m);
  FlicReader reader{};
  ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  // Shows that the open really took a handle; without this, the equal counts at the end would
  // prove nothing about the close.
  EXPECT_EQ(open_files(*m), files_before + 1);
  reader.origin_x = 4;
  close_flic_source(reader);
  EXPECT_TRUE(all_zero(reader));
  EXPECT_EQ(open_files(*m), files_before);
}

struct CentreCase {
  int16_t width, height;
  int16_t origin_x, origin_y;
};

class CenterFlic : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CenterFlic, HalvesTheDifferenceTowardZero) {
  const CentreCase c = GetParam();
  // Centring uses the sizes alone and no frame is drawn, so one byte can stand for the whole 320
  // by 200 surface.
  uint8_t pixel = 0;
  const DisplaySurface surface = memory_surface(&pixel, 320, 200);
  FlicReader reader{};
  reader.header.width = c.width;
  reader.header.height = c.height;
  center_flic_on_surface(reader, surface);
  EXPECT_EQ(reader.origin_x, c.origin_x) << c.width << "x" << c.height;
  EXPECT_EQ(reader.origin_y, c.origin_y) << c.width << "x" << c.height;
}

// Division truncates: 200 - 203 = -3 gives -1, where a right shift would give -2. In the last case
// 320 + 32768 = 33088 wraps to -32448, and half of that is -16224.
INSTANTIATE_TEST_SUITE_P(Sizes, CenterFlic,
                         ::testing::Values(CentreCase{320, 200, 0, 0}, CentreCase{321, 203, 0, -1},
                                           CentreCase{100, 50, 110, 75}, CentreCase{323, 205, -1, -2},
                                           CentreCase{640, 480, -160, -140}, CentreCase{1, 1, 159, 99},
                                           // 320 + 32768 does not fit in 16 bits and wraps.
                                           CentreCase{-32768, 200, -16224, 0}),
                         [](const auto& info) {
                           return case_name(std::to_string(info.param.width) + " by " +
                                            std::to_string(info.param.height));
                         });

}  // namespace
