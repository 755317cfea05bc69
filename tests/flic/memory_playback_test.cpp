// What the tools decode: a flic of any size onto a picture of its own, frame by frame with the
// palette after each, and the flic found in a bare file or behind a packed image.
#include <gtest/gtest.h>

#include <vector>

#include "flic/animation_offset.h"
#include "flic/flic_locate.h"
#include "flic/memory_playback.h"
#include "tests/flic/flic_fixture.h"
#include "tests/support/case_names.h"

namespace {

// Decodes flics into a picture held in memory and finds the place in a file where a flic begins.
// The playback tests open, decode one frame at a time and close, and between the steps they
// compare the picture, the palette and the frame counter with data generated here. Picture and
// palette carry over from frame to frame, so a later frame is checked on top of what the earlier
// one left. The locating tests build files from filler, marker slots and a flic, and check the
// offset returned.
MachineConfig roomy() {
  MachineConfig config = default_machine_config();
  // Frame bodies are allocated from the machine's memory, and a 640 x 480 picture has 307200
  // pixels, so the big flic gets ample room.
  config.memory_bytes = 64u * 1024 * 1024;
  return config;
}

// Blocks of 7 x 5 equal pixels give the encoders both runs and changes. Values stay below 64, and
// since salts 0 and 9 differ modulo 64, every pixel differs between the two pictures; a pixel the
// second frame missed would show.
Bytes picture(int width, int height, int salt) {
  Bytes out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t x = i % static_cast<size_t>(width), y = i / static_cast<size_t>(width);
    // At x = 14, y = 5 this is (2 ^ 1) * 3 = 9 with salt 0, and 18 with salt 9.
    out[i] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) * 3 + static_cast<size_t>(salt)) & 0x3F;
  }
  return out;
}

// 256 colours of three components, each below 64 as the DAC holds them; palette(1) begins 1, 6,
// 11.
Bytes palette(int salt) {
  Bytes out(768);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((i * 5 + static_cast<size_t>(salt)) % 64);
  return out;
}

TEST(MemoryPlayback, DecodesABigFlcFrameByFrameWithItsPalettes) {
  ScopedTestMachine m(roomy());
  const Bytes first = picture(640, 480, 0), second = picture(640, 480, 9);
  Bytes rgb256 = palette(1);
  // Chunk type 4 carries 8-bit components, so the values go in multiplied by four and must come
  // out as palette(1) again.
  for (uint8_t& v : rgb256) v = static_cast<uint8_t>(v << 2);
  FlicHeaderFields fields;
  fields.magic = 0xAF12;
  fields.width = 640;
  fields.height = 480;
  fields.frames = 2;
  // Each frame holds a colour chunk and a pixel chunk. The first sets everything; the second
  // changes one colour and codes its picture as a delta.
  const Bytes flic = flic_file(fields, {frame_record({chunk(4, full_palette_data(rgb256)),
                                                      chunk(15, byte_run_data(first.data(), 640, 480))}),
                                        frame_record({chunk(11, color_data({{3, 1, {1, 2, 3}}})),
                                                      chunk(12, delta_fli_full_data(second.data(), 640, 480))})});
  TempFlic file(flic);
  MemoryPlayback playback{};
  ASSERT_EQ(open_memory_playback(playback, file.path.c_str(), 0), RESULT_SUCCESS);
  // The surface takes the flic's own size, so nothing is clipped and the origin is (0, 0).
  EXPECT_EQ(playback.devices.display.width, 640);
  EXPECT_EQ(playback.devices.display.height, 480);
  EXPECT_EQ(playback.reader.origin_x, 0);
  EXPECT_EQ(playback.reader.origin_y, 0);
  ASSERT_EQ(decode_next_frame(playback), RESULT_SUCCESS);
  EXPECT_EQ(playback.frames_decoded, 1u);
  EXPECT_EQ(playback.pixels, first);
  EXPECT_EQ(Bytes(playback.palette, playback.palette + 768), palette(1));
  ASSERT_EQ(decode_next_frame(playback), RESULT_SUCCESS);
  EXPECT_EQ(playback.pixels, second);
  Bytes expected = palette(1);
  // The packet skips three colours and sets one, which is bytes 9 to 11. Type 11 components
  // already have six bits and are stored as they are.
  expected[9] = 1, expected[10] = 2, expected[11] = 3;
  EXPECT_EQ(Bytes(playback.palette, playback.palette + 768), expected);
  close_memory_playback(playback);
}

// The frame has no chunks, so what is seen after decoding is the state that opening set up.
TEST(MemoryPlayback, StartsFromAZeroPictureAndAZeroPalette) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.frames = 1;
  TempFlic file(flic_file(fields, {empty_frame()}));
  MemoryPlayback playback{};
  ASSERT_EQ(open_memory_playback(playback, file.path.c_str(), 0), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(playback), RESULT_SUCCESS);
  EXPECT_EQ(playback.pixels, Bytes(6, 0));
  EXPECT_EQ(Bytes(playback.palette, playback.palette + 768), Bytes(768, 0)) << "not the text mode's";
  close_memory_playback(playback);
}

TEST(MemoryPlayback, FaultAfterSomeFramesLeavesThoseDecoded) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.width = 4;
  fields.height = 1;
  fields.frames = 3;
  Bytes bad = frame_record({chunk(16, {5, 5, 5, 5})});
  // Clears the low byte of the record's magic, leaving 0xF100.
  bad[4] = 0;
  TempFlic file(flic_file(fields, {frame_record({chunk(16, {1, 2, 3, 4})}), bad}));
  MemoryPlayback playback{};
  ASSERT_EQ(open_memory_playback(playback, file.path.c_str(), 0), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(playback), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(playback), RESULT_BAD_FRAME);
  // Counts successful frames; the failed one changes neither the counter nor the picture.
  EXPECT_EQ(playback.frames_decoded, 1u);
  EXPECT_EQ(playback.pixels, (Bytes{1, 2, 3, 4}));
  close_memory_playback(playback);
}

class MemoryPlaybackSize : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

// The size is refused after the file has been opened, so the failure path has to close it; the
// test itself does not call close.
TEST_P(MemoryPlaybackSize, UndrawableSizeIsNotAFlicAndClosesTheFile) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.width = GetParam().first;
  fields.height = GetParam().second;
  TempFlic file(flic_file(fields, {}));
  MemoryPlayback playback{};
  EXPECT_EQ(open_memory_playback(playback, file.path.c_str(), 0), RESULT_NOT_FLIC);
  // Handles 0 to 4 are the standard devices that DOS opens for a program, so files start at 5.
  for (int handle = 5; handle < DOS_HANDLES; ++handle) {
    EXPECT_FALSE(m->dos_files.handles[handle].open) << "handle " << handle;
  }
}

// A zero width, a negative height, and a size whose two sides are valid alone but multiply to more
// than a billion pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, MemoryPlaybackSize,
                         ::testing::Values(std::pair<int16_t, int16_t>{0, 200},
                                           std::pair<int16_t, int16_t>{320, -1},
                                           std::pair<int16_t, int16_t>{32767, 32767}),
                         [](const auto& info) {
                           return case_name(std::to_string(info.param.first) + " by " +
                                            std::to_string(info.param.second));
                         });

// The marker bytes followed directly by the flic's offset, low byte first.
Bytes slot(uint32_t value) {
  Bytes out(animation_offset_marker(), animation_offset_marker() + ANIMATION_OFFSET_MARKER_BYTES);
  put_u32(out, value);
  return out;
}

TEST(LocateFlic, BareFlicBeginsAtZero) {
  ScopedTestMachine m;
  FlicHeaderFields fields;
  fields.magic = 0xAF12;
  TempFlic file(flic_file(fields, {}));
  EXPECT_EQ(locate_flic(file.path.c_str()), 0u);
}

// Finding the marker is not enough: the value behind it has to lead to a flic. 0x12 points into
// filler and 0 at the image's start, so the search must go on to the third slot.
TEST(LocateFlic, PackedImageGivesItsSlotsOffset) {
  ScopedTestMachine m;
  // A stray copy of the marker with a wrong value comes first, as a compiler may leave one.
  Bytes image = concat({Bytes(300, 0x90), slot(0x12), Bytes(100, 0), slot(0), Bytes(77, 1)});
  // The slot's value has to be known before the slot is appended, so the final length is fixed
  // first. The 40 bytes must have room for the whole slot, or the resize below would cut it.
  const uint32_t length = static_cast<uint32_t>(image.size() + 40);
  put_bytes(image, slot(length));
  image.resize(length, 0xCC);
  FlicHeaderFields fields;
  fields.frames = 2;
  put_bytes(image, flic_file(fields, {}));
  TempFlic file(image);
  EXPECT_EQ(locate_flic(file.path.c_str()), length);
}

// Offset 10 leads to filler without a flic magic. Zero is also the answer for a bare flic, so a
// caller cannot tell from it alone whether one was found.
TEST(LocateFlic, NeitherGivesZero) {
  ScopedTestMachine m;
  TempFlic file(concat({Bytes(50, 3), slot(10), Bytes(50, 3)}));
  EXPECT_EQ(locate_flic(file.path.c_str()), 0u);
  EXPECT_EQ(locate_flic("/nonexistent-dir/x.fli"), 0u);
}

}  // namespace
