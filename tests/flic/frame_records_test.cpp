// Reading frame records: empty records, bad ones, memory and read failures, short files, and the
// one walker of records over a DOS file and over memory.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "devices/playback_devices.h"
#include "flic/flic_file.h"
#include "flic/frame_records.h"
#include "flic/players.h"
#include "platform/video_memory.h"
#include "tests/flic/flic_fixture.h"

namespace {

// Sets up what a load_next_frame test needs: a test machine, a temporary file holding the given
// bytes, a reader opened on that file at offset 0, and the display. Members are built in
// declaration order and destroyed in reverse, so the machine exists before the source and the
// devices are opened and is still there when the destructor closes them.
struct Opened {
  ScopedTestMachine m;
  TempFlic file;
  FlicReader reader{};
  PlaybackDevices devices{};
  explicit Opened(const Bytes& bytes) : file(bytes) {
    // Failures here are EXPECT checks because the ASSERT macros return from the function, which a
    // constructor does not allow. A test therefore still runs its body after a failed open.
    EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
    EXPECT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
    center_flic_on_surface(reader, devices.display);
  }
  ~Opened() {
    close_playback_devices(devices);
    close_flic_source(reader);
  }
  // Reads straight from screen memory at 320 bytes a row, so the tests see what reached the screen
  // and not what a decoder reported.
  uint8_t pixel(int x, int y) const { return video_memory_a000()[y * 320 + x]; }
};

FlicHeaderFields fli(uint16_t frames) {
  FlicHeaderFields fields;
  fields.frames = frames;
  return fields;
}

TEST(LoadNextFrame, EmptyRecordTakesNoMemoryAndLeavesTheFileAtTheNextRecord) {
  Opened o(flic_file(fli(2), {empty_frame(), marker_frame(2)}));
  // The count is taken after opening, so that whatever opening allocated does not matter. The
  // empty record must leave it unchanged and the marker record must raise it by exactly one.
  const uint32_t allocations = o.m->dos_memory.allocations;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.m->dos_memory.allocations, allocations);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  // Finding colour 2 at column 2 shows that the second call started at the second header. A reader
  // that had misjudged the length of the empty record would have met the wrong bytes.
  EXPECT_EQ(o.pixel(2, 0), 2);
  EXPECT_EQ(o.m->dos_memory.allocations, allocations + 1);
  EXPECT_EQ(o.m->dos_memory.used, 0u) << "the body's block is given back";
}

TEST(LoadNextFrame, SizeBelowSixteenReadsOnlyTheHeader) {
  // The record claims 3 bytes in total and 5 chunks, yet 16 bytes of header stand in the file. The
  // reader must step by the 16 and not by the 3, or the marker behind it would not be found.
  Opened o(flic_file(fli(2), {frame_record_raw(3, 0xF1FA, 5, {}), marker_frame(2)}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.pixel(2, 0), 2);
}

TEST(LoadNextFrame, WrongMagicIsABadFrameAndDrawsNothing) {
  Bytes frame = marker_frame(3);
  // The magic follows the four-byte size with its low byte first, so changing byte 4 turns 0xF1FA
  // into 0xF1FB.
  frame[4] = 0xFB;
  Opened o(flic_file(fli(1), {frame}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME);
  EXPECT_EQ(o.pixel(3, 0), 0);
  EXPECT_EQ(o.m->dos_memory.used, 0u);
}

TEST(LoadNextFrame, HeaderCutShortByTheEndOfTheFileIsABadFrame) {
  Bytes bytes = flic_file(fli(2), {marker_frame(1)});
  put_bytes(bytes, {0x20, 0, 0, 0});  // a second header that ends before its magic
  Opened o(bytes);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME);
  // The failed read leaves no way back into the records: a further call at the end of the file
  // gives the same result again.
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME) << "nothing left at all";
}

TEST(LoadNextFrame, NoMemoryForTheBodyDrawsNothing) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  // fail_allocation holds the running number of the allocation that is to fail, so the count so
  // far plus one picks the next one, which is the block for the body.
  o.m->dos_memory.fail_allocation = o.m->dos_memory.allocations + 1;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_NO_MEMORY);
  EXPECT_EQ(o.pixel(4, 0), 0);
}

TEST(LoadNextFrame, BodyLargerThanTheMachineHasIsNoMemory) {
  // The size is the largest multiple of 16 that a signed 32-bit field can hold, so it counts as a
  // real body of 0x7FFFFFE0 bytes and not as a negative size. No failure is injected here; the
  // request itself is too large. The result also shows that memory is asked for before the missing
  // body is noticed.
  Opened o(flic_file(fli(1), {frame_record_raw(0x7FFFFFF0, 0xF1FA, 1, {})}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_NO_MEMORY);
}

TEST(LoadNextFrame, FailedHeaderReadIsAReadFailure) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  // As with allocations, this is the running number of the read that fails. The next read is the
  // header's.
  o.m->dos_files.fail_read = o.m->dos_files.reads + 1;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_READ_FAILED);
}

TEST(LoadNextFrame, FailedBodyReadGivesTheBlockBackAndDrawsNothing) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  // The header takes one read and the body the next, so plus 2 lets the header through and fails
  // when the block is already allocated. That is why the memory in use is checked as well.
  o.m->dos_files.fail_read = o.m->dos_files.reads + 2;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_READ_FAILED);
  EXPECT_EQ(o.pixel(4, 0), 0);
  EXPECT_EQ(o.m->dos_memory.used, 0u);
}

TEST(LoadNextFrame, BodyCutShortByTheEndOfTheFileDecodesZeros) {
  // A LITERAL chunk of a 4 x 2 flic whose record claims 8 data bytes but the file holds 3.
  FlicHeaderFields fields = fli(1);
  fields.width = 4;
  fields.height = 2;
  Bytes frame = frame_record({chunk(16, {9, 9, 9, 9, 9, 9, 9, 9})});
  // Only the end of the data is dropped; the sizes in the record and chunk headers still promise 8
  // bytes. The rows should come out as 9 9 9 0 and 0 0 0 0.
  frame.resize(frame.size() - 5);
  Opened o(flic_file(fields, {frame}));
  // The screen starts at 0x55 so that a zero drawn by the decoder can be told from a pixel nobody
  // touched. The column just right of the picture must keep 0x55.
  std::fill(video_memory_a000(), video_memory_a000() + 64000, 0x55);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  const int x0 = o.reader.origin_x, y0 = o.reader.origin_y;
  EXPECT_EQ(o.pixel(x0 + 0, y0), 9);
  EXPECT_EQ(o.pixel(x0 + 2, y0), 9);
  EXPECT_EQ(o.pixel(x0 + 3, y0), 0);
  EXPECT_EQ(o.pixel(x0 + 0, y0 + 1), 0);
  EXPECT_EQ(o.pixel(x0 + 3, y0 + 1), 0);
  EXPECT_EQ(o.pixel(x0 + 4, y0), 0x55);
}

TEST(NextFrameRecord, ReadsTheRecordWithoutDrawingIt) {
  Opened o(flic_file(fli(2), {marker_frame(1), marker_frame(2)}));
  FrameRecord record{};
  ASSERT_EQ(next_frame_record(o.reader.source, &record), RESULT_SUCCESS);
  // The block belongs to the caller once next_frame_record succeeds, so it has to be handed back
  // here. The file position is not undone by this: the next load draws record 2.
  release_frame_record(o.reader.source, &record);
  EXPECT_EQ(o.pixel(1, 0), 0);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.pixel(2, 0), 2);
}

TEST(NextFrameRecord, HandsTheBodyToTheCallerInABlockOfItsOwn) {
  Opened o(flic_file(fli(1), {marker_frame(6)}));
  FrameRecord record{};
  ASSERT_EQ(next_frame_record(o.reader.source, &record), RESULT_SUCCESS);
  EXPECT_EQ(record.header.magic, FRAME_MAGIC);
  EXPECT_EQ(record.header.chunks, 1);
  EXPECT_EQ(record.body.length, static_cast<uint32_t>(record.header.size) - 16);
  ASSERT_NE(record.block.data, nullptr);
  // The body starts at the first byte of the block, so the 16 header bytes are not part of it.
  // Offset 4 is then the chunk's type, behind the chunk's four-byte size.
  EXPECT_EQ(record.body.base, record.block.data);
  EXPECT_EQ(record.body.base[4], 12) << "the chunk's type";
  release_frame_record(o.reader.source, &record);
  EXPECT_EQ(o.m->dos_memory.used, 0u);
}

// One walker over both back ends: the records of a file read through a DOS file on a machine
// and out of memory are the same records, header, place, number and body (the part of a body
// that the file lacks read as zeros), and each walk stops at the same record. Only where the
// file ends inside a header before its magic does memory, which knows where the file ends, say
// so; DOS reads zeros there and finds no magic.
struct WalkedRecord {
  ResultCode result;
  FrameHeader header;
  uint64_t offset;
  uint32_t number;
  Bytes body;
  bool operator==(const WalkedRecord& other) const {
    return result == other.result && header.size == other.header.size &&
           header.magic == other.header.magic && header.chunks == other.header.chunks &&
           offset == other.offset && number == other.number && body == other.body;
  }
};

// GoogleTest finds this by argument type when a comparison fails. It prints the length of the body
// and not its bytes, so two steps that print alike differ in the body's content.
void PrintTo(const WalkedRecord& r, std::ostream* out) {
  *out << "{result " << r.result << ", size " << r.header.size << ", magic " << r.header.magic
       << ", chunks " << r.header.chunks << ", offset " << r.offset << ", number " << r.number
       << ", body of " << r.body.size() << "}";
}

WalkedRecord walked(ResultCode result, const FrameRecord& record) {
  WalkedRecord out{result, record.header, record.offset, record.number, {}};
  // Result codes below zero are failures, and a failed step carries no body. Its header, offset
  // and number are still kept and compared.
  if (result < 0) return out;
  const uint32_t body = frame_body_bytes(record.header);
  out.body.assign(record.body.base, record.body.base + record.body.length);
  // Pads the body to the length that the header declares, so that a back end reporting only the
  // bytes present compares equal to one that already filled in zeros. With size 40 and 10 bytes
  // left, the declared body is 24 bytes and up to 14 zeros are added.
  out.body.resize(body, 0);
  return out;
}

// Records until the first failure, at most `count`.
std::vector<WalkedRecord> walk_through_dos(const Bytes& bytes, size_t count) {
  ScopedTestMachine m;
  TempFlic file(bytes);
  FlicReader reader{};
  EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
  std::vector<WalkedRecord> out;
  // The failed step is stored too and then ends the loop, so a failure can only be the last
  // element.
  while (out.size() < count && (out.empty() || out.back().result >= 0)) {
    FrameRecord record{};
    const ResultCode result = next_frame_record(reader.source, &record);
    // walked() copies the body, so it must run before the release on the next line.
    out.push_back(walked(result, record));
    release_frame_record(reader.source, &record);
  }
  close_flic_source(reader);
  // Checked after the source is closed, so a block still held by either a record or the reader
  // would show.
  EXPECT_EQ(m->dos_memory.used, 0u) << "every body's block given back";
  return out;
}

// The same loop as walk_through_dos, but with no test machine set up and no release of records.
// The caller's bytes stay in place for the whole walk.
std::vector<WalkedRecord> walk_through_memory(const Bytes& bytes, size_t count) {
  FlicReader reader{};
  EXPECT_EQ(open_flic_in_memory(reader, bytes.data(), bytes.size(), 0), RESULT_SUCCESS);
  std::vector<WalkedRecord> out;
  while (out.size() < count && (out.empty() || out.back().result >= 0)) {
    FrameRecord record{};
    const ResultCode result = next_frame_record(reader.source, &record);
    out.push_back(walked(result, record));
  }
  return out;
}

// The length of `results` has two uses: it is the frame count written in the file header and the
// limit on the number of steps. A case may hold more records than results, as no_magic does, to
// show that nothing behind a bad record is reached.
struct WalkCase {
  const char* name;
  std::vector<Bytes> records;       // behind the header, in the file as they stand
  std::vector<ResultCode> results;  // of the walk through DOS, record by record
  bool cut_before_magic;            // the walk ends in a header that the file cuts before its magic
};

class OneWalker : public ::testing::TestWithParam<WalkCase> {};

TEST_P(OneWalker, ReadsTheSameRecordsThroughADosFileAndFromMemory) {
  const WalkCase& c = GetParam();
  const Bytes bytes = flic_file(fli(static_cast<uint16_t>(c.results.size())), c.records);
  const std::vector<WalkedRecord> dos = walk_through_dos(bytes, c.results.size());
  std::vector<WalkedRecord> memory = walk_through_memory(bytes, c.results.size());
  // Checked before indexing into `results`. A walk that failed too early would be shorter than
  // expected.
  ASSERT_EQ(dos.size(), c.results.size());
  for (size_t i = 0; i < dos.size(); ++i) EXPECT_EQ(dos[i].result, c.results[i]) << "record " << i + 1;
  ASSERT_FALSE(memory.empty());
  if (c.cut_before_magic) {
    EXPECT_EQ(memory.back().result, RESULT_CUT_SHORT);
    // The one permitted difference is first checked and then levelled, so that the comparison
    // below can still cover the header, offset and number of that last step.
    memory.back().result = RESULT_BAD_FRAME;
  }
  EXPECT_EQ(memory, dos);
}

Bytes body_of(size_t bytes) {
  Bytes out(bytes);
  // The bytes run 1, 8, 15 and so on, and the first zero comes only at index 73. Bytes that are
  // shifted, or zeros in place of real data, therefore show up in the comparison.
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(i * 7 + 1);
  return out;
}

// A record of `size` whose body is cut to the `kept` bytes that the file still holds.
Bytes cut_record(int32_t size, size_t kept) {
  // `size` must be at least 16, as the subtraction is unsigned. cut_record(40, 10) declares 24
  // body bytes and leaves 26 bytes in the file: the header and 10 of the body.
  Bytes record = frame_record_raw(size, FRAME_MAGIC, 1, body_of(static_cast<size_t>(size) - 16));
  record.resize(16 + kept);
  return record;
}

Bytes header_bytes(size_t kept) {
  // Keeping 7 bytes leaves the size, the magic and the low byte of the chunk count, so the record
  // is still recognised. Keeping 5 leaves only the low byte of the magic.
  Bytes record = frame_record_raw(40, FRAME_MAGIC, 2, {});
  record.resize(kept);
  return record;
}

// The sizes go around the 16-byte header: 17 gives one body byte, while 16, 15, 0 and the negative
// ones give none. INT32_MIN is there because subtracting 16 from it overflows a signed 32-bit
// value. In fewer_records_than_frames the header promises two frames and the file ends exactly
// behind the first, which counts as a header cut before its magic.
INSTANTIATE_TEST_SUITE_P(
    Records, OneWalker,
    ::testing::Values(
        WalkCase{"empty_record", {empty_frame(), marker_frame(2)}, {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"size_0", {frame_record_raw(0, FRAME_MAGIC, 3, {}), marker_frame(2)}, {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"size_below_the_header", {frame_record_raw(15, FRAME_MAGIC, 0, {}), marker_frame(2)},
                 {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"size_one_byte_of_body", {frame_record_raw(17, FRAME_MAGIC, 0, {9}), marker_frame(2)},
                 {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"negative_size", {frame_record_raw(-1, FRAME_MAGIC, 0, {}), marker_frame(2)},
                 {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"size_minus_2_to_the_31", {frame_record_raw(INT32_MIN, FRAME_MAGIC, 0, {}), marker_frame(2)},
                 {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"no_magic", {marker_frame(1), frame_record_raw(16, 0xF1FB, 0, {}), marker_frame(2)},
                 {RESULT_SUCCESS, RESULT_BAD_FRAME}, false},
        WalkCase{"body_cut_short", {marker_frame(1), cut_record(40, 10)}, {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"only_the_header_of_a_body", {cut_record(300, 0)}, {RESULT_SUCCESS}, false},
        WalkCase{"header_cut_behind_its_magic", {marker_frame(1), header_bytes(7)}, {RESULT_SUCCESS, RESULT_SUCCESS}, false},
        WalkCase{"header_cut_before_its_magic", {marker_frame(1), header_bytes(5)}, {RESULT_SUCCESS, RESULT_BAD_FRAME}, true},
        WalkCase{"fewer_records_than_frames", {marker_frame(1)}, {RESULT_SUCCESS, RESULT_BAD_FRAME}, true}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
