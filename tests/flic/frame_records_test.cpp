// Reading frame records: empty records, bad ones, memory and read failures, short files.
#include <gtest/gtest.h>

#include "devices/playback_devices.h"
#include "flic/frame_records.h"
#include "flic/players.h"
#include "platform/video_memory.h"
#include "tests/flic/flic_fixture.h"

namespace {

// Opens a flic together with the playback devices and runs frame loading against it, then looks at
// video memory, the DOS memory counters and the record that is read next. The machine is declared
// first, so it exists before the file is written and outlives everything else; the destructor
// closes the devices and the reader while it is still there. Failures are injected by number: a
// test takes the count of reads or allocations so far and marks a later one to fail.
struct Opened {
  ScopedTestMachine m;
  TempFlic file;
  FlicReader reader{};
  PlaybackDevices devices{};
  explicit Opened(const Bytes& bytes) : file(bytes) {
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
    EXPECT_EQ(open_playback_devices(devices), RESULT_SUCCESS);
    // Needs the display's size, so it follows the opening of the devices. A 320 x 200 flic gets
    // origin (0, 0), which makes flic and screen coordinates equal.
    center_flic_on_surface(reader, devices.display);
  }
  ~Opened() {
    close_playback_devices(devices);
    close_flic_source(reader);
  }
  // One byte a pixel and 320 bytes a row: pixel (2, 1) is byte 322.
  uint8_t pixel(int x, int y) const { return video_memory_a000()[y * 320 + x]; }
};

FlicHeaderFields fli(uint16_t frames) {
  FlicHeaderFields fields;
  fields.frames = frames;
  return fields;
}

// An empty record is its 16-byte header alone. The second frame draws its marker only if the first
// load stopped exactly behind that header.
TEST(LoadNextFrame, EmptyRecordTakesNoMemoryAndLeavesTheFileAtTheNextRecord) {
  Opened o(flic_file(fli(2), {empty_frame(), marker_frame(2)}));
  // Taken after opening, so allocations made while opening do not count. This counter only grows,
  // while `used` falls again when a block is freed.
  const uint32_t allocations = o.m->dos_memory.allocations;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.m->dos_memory.allocations, allocations);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.pixel(2, 0), 2);
  EXPECT_EQ(o.m->dos_memory.allocations, allocations + 1);
  EXPECT_EQ(o.m->dos_memory.used, 0u) << "the body's block is given back";
}

// The record claims 3 bytes, less than its own header. As an unsigned body length 3 - 16 would be
// 0xFFFFFFF3; it has to count as no body, and its five claimed chunks are not looked for.
TEST(LoadNextFrame, SizeBelowSixteenReadsOnlyTheHeader) {
  Opened o(flic_file(fli(2), {frame_record_raw(3, 0xF1FA, 5, {}), marker_frame(2)}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.pixel(2, 0), 2);
}

TEST(LoadNextFrame, WrongMagicIsABadFrameAndDrawsNothing) {
  Bytes frame = marker_frame(3);
  // The magic follows the four-byte size, low byte first, so this turns 0xF1FA into 0xF1FB.
  frame[4] = 0xFB;
  Opened o(flic_file(fli(1), {frame}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME);
  EXPECT_EQ(o.pixel(3, 0), 0);
  EXPECT_EQ(o.m->dos_memory.used, 0u);
}

// Reaching the end of the file is not a DOS error: a header of four bytes or of none lacks the
// frame magic and is reported as a bad frame.
TEST(LoadNextFrame, HeaderCutShortByTheEndOfTheFileIsABadFrame) {
  Bytes bytes = flic_file(fli(2), {marker_frame(1)});
  put_bytes(bytes, {0x20, 0, 0, 0});  // a second header that ends before its magic
  Opened o(bytes);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_BAD_FRAME) << "nothing left at all";
}

TEST(LoadNextFrame, NoMemoryForTheBodyDrawsNothing) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  // Selects the next allocation, which is the one for the frame body.
  o.m->dos_memory.fail_allocation = o.m->dos_memory.allocations + 1;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_NO_MEMORY);
  EXPECT_EQ(o.pixel(4, 0), 0);
}

// The body would be 0x7FFFFFF0 - 16 bytes, almost 2 GB. The file holds none of them, so the
// refusal must come from the allocation and not from a read.
TEST(LoadNextFrame, BodyLargerThanTheMachineHasIsNoMemory) {
  Opened o(flic_file(fli(1), {frame_record_raw(0x7FFFFFF0, 0xF1FA, 1, {})}));
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_NO_MEMORY);
}

TEST(LoadNextFrame, FailedHeaderReadIsAReadFailure) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  o.m->dos_files.fail_read = o.m->dos_files.reads + 1;
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_READ_FAILED);
}

TEST(LoadNextFrame, FailedBodyReadGivesTheBlockBackAndDrawsNothing) {
  Opened o(flic_file(fli(1), {marker_frame(4)}));
  // The first read from here fetches the record header and the second the body, so the failure
  // comes when the block is already allocated.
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
  // Drops the last five data bytes while the sizes in the record and chunk headers still claim all
  // eight.
  frame.resize(frame.size() - 5);
  Opened o(flic_file(fields, {frame}));
  // A nonzero background tells a zero that was drawn from a pixel that was not touched.
  std::fill(video_memory_a000(), video_memory_a000() + 64000, 0x55);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  // Centring 4 x 2 on 320 x 200 gives (158, 99).
  const int x0 = o.reader.origin_x, y0 = o.reader.origin_y;
  EXPECT_EQ(o.pixel(x0 + 0, y0), 9);
  EXPECT_EQ(o.pixel(x0 + 2, y0), 9);
  EXPECT_EQ(o.pixel(x0 + 3, y0), 0);
  EXPECT_EQ(o.pixel(x0 + 0, y0 + 1), 0);
  EXPECT_EQ(o.pixel(x0 + 3, y0 + 1), 0);
  // The first column right of the flic keeps the background, so the zeros stay inside the picture.
  EXPECT_EQ(o.pixel(x0 + 4, y0), 0x55);
}

TEST(ReadFrameRecord, ReadsTheRecordWithoutDrawingIt) {
  Opened o(flic_file(fli(2), {marker_frame(1), marker_frame(2)}));
  FrameHeader header{};
  HugeBlock block{};
  uint32_t body = 0;
  ASSERT_EQ(read_frame_record(o.reader, &header, &block, &body), RESULT_SUCCESS);
  // A successful read passes ownership of the block to the caller, who has to free it.
  free_huge(&block);
  EXPECT_EQ(o.pixel(1, 0), 0);
  EXPECT_EQ(load_next_frame(o.reader, o.devices.display), RESULT_SUCCESS);
  EXPECT_EQ(o.pixel(2, 0), 2);
}

TEST(ReadFrameRecord, HandsTheBodyToTheCaller) {
  Opened o(flic_file(fli(1), {marker_frame(6)}));
  FrameHeader header{};
  HugeBlock block{};
  uint32_t body = 0;
  ASSERT_EQ(read_frame_record(o.reader, &header, &block, &body), RESULT_SUCCESS);
  EXPECT_EQ(header.magic, FRAME_MAGIC);
  EXPECT_EQ(header.chunks, 1);
  EXPECT_EQ(body, static_cast<uint32_t>(header.size) - 16);
  ASSERT_NE(block.data, nullptr);
  // A chunk starts with a four-byte size and then its type, so byte 4 of the body is the type's
  // low byte, 12 for DELTA_FLI.
  EXPECT_EQ(block.data[4], 12) << "the chunk's type";
  free_huge(&block);
}

}  // namespace
