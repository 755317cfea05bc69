// What the tools decode: a flic of any size onto a picture of its own, frame by frame with the
// palette after each, without a virtual PC; the flic found in a bare file or behind a packed
// image; and the place of a fault.
#include <gtest/gtest.h>

#include <vector>

#include "flic/animation_slot.h"
#include "flic/flic_file.h"
#include "tests/flic/flic_fixture.h"

namespace {

Bytes picture(int width, int height, int salt) {
  Bytes out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t x = i % static_cast<size_t>(width), y = i / static_cast<size_t>(width);
    out[i] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) * 3 + static_cast<size_t>(salt)) & 0x3F;
  }
  return out;
}

Bytes palette(int salt) {
  Bytes out(768);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((i * 5 + static_cast<size_t>(salt)) % 64);
  return out;
}

Bytes palette_of(const FlicDecoder& decoder) { return Bytes(decoder.palette, decoder.palette + 768); }

TEST(FlicDecoder, DecodesABigFlcFrameByFrameWithItsPalettes) {
  const Bytes first = picture(640, 480, 0), second = picture(640, 480, 9);
  Bytes rgb256 = palette(1);
  for (uint8_t& v : rgb256) v = static_cast<uint8_t>(v << 2);
  FlicHeaderFields fields;
  fields.magic = 0xAF12;
  fields.width = 640;
  fields.height = 480;
  fields.frames = 2;
  const Bytes flic = flic_file(fields, {frame_record({chunk(4, full_palette_data(rgb256)),
                                                      chunk(15, byte_run_data(first.data(), 640, 480))}),
                                        frame_record({chunk(11, color_data({{3, 1, {1, 2, 3}}})),
                                                      chunk(12, delta_fli_full_data(second.data(), 640, 480))})});
  TempFlic file(flic);
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  EXPECT_EQ(decoder.surface.width, 640);
  EXPECT_EQ(decoder.surface.height, 480);
  EXPECT_EQ(decoder.surface.palette, decoder.palette) << "the surface keeps its own palette";
  EXPECT_EQ(decoder.file.reader.origin_x, 0);
  EXPECT_EQ(decoder.file.reader.origin_y, 0);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.frames_decoded, 1u);
  EXPECT_EQ(decoder.pixels, first);
  EXPECT_EQ(palette_of(decoder), palette(1));
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.pixels, second);
  Bytes expected = palette(1);
  expected[9] = 1, expected[10] = 2, expected[11] = 3;
  EXPECT_EQ(palette_of(decoder), expected);
  close_flic_decoder(decoder);
}

TEST(FlicDecoder, StartsFromAZeroPictureAndAZeroPalette) {
  FlicHeaderFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.frames = 1;
  TempFlic file(flic_file(fields, {empty_frame()}));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.pixels, Bytes(6, 0));
  EXPECT_EQ(palette_of(decoder), Bytes(768, 0)) << "not the text mode's";
  close_flic_decoder(decoder);
}

TEST(FlicDecoder, FaultAfterSomeFramesLeavesThoseDecodedAndNamesTheFrameAndItsOffset) {
  FlicHeaderFields fields;
  fields.width = 4;
  fields.height = 1;
  fields.frames = 3;
  const Bytes good = frame_record({chunk(16, {1, 2, 3, 4})});
  Bytes bad = frame_record({chunk(16, {5, 5, 5, 5})});
  bad[4] = 0;
  TempFlic file(flic_file(fields, {good, bad}));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_BAD_FRAME);
  EXPECT_EQ(decoder.frames_decoded, 1u);
  EXPECT_EQ(decoder.pixels, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(decoder.file.fault.frame, 2u);
  EXPECT_EQ(decoder.file.fault.offset, 128u + good.size());
  EXPECT_EQ(flic_fault_text(decoder.file.fault),
            "frame 2 at offset " + std::to_string(128 + good.size()) + ": Bad frame in flic");
  close_flic_decoder(decoder);
}

struct FaultCase {
  const char* name;
  Bytes bytes;  // the file's contents
  ResultCode code;
  const char* text;
  bool present = true;  // false: no file at all
};

class FlicFileFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FlicFileFault, OpeningSaysWhatIsWrong) {
  const FaultCase& c = GetParam();
  TempFlic file(c.bytes);
  if (!c.present) remove_file(file.path);
  FlicFile flic{};
  EXPECT_EQ(open_flic_file(flic, file.path.c_str()), c.code);
  EXPECT_EQ(flic.fault.code, c.code);
  EXPECT_EQ(flic.fault.frame, 0u);
  EXPECT_EQ(flic_fault_text(flic.fault), c.text);
}

Bytes cut_header() {
  Bytes bytes = flic_file(FlicHeaderFields{}, {});
  bytes.resize(60);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlicFileFault,
    ::testing::Values(FaultCase{"missing", {}, RESULT_OPEN_FAILED, "No such file or directory", false},
                      FaultCase{"empty", {}, RESULT_NOT_FLIC, "Not a flic file"},
                      FaultCase{"not_a_flic", Bytes(300, 7), RESULT_NOT_FLIC, "Not a flic file"},
                      FaultCase{"header_cut_short", cut_header(), RESULT_CUT_SHORT,
                                "the header is cut short by the end of the file"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(FlicFileFault, AFolderIsAReadFailure) {
  FlicFile flic{};
  EXPECT_EQ(open_flic_file(flic, "/tmp"), RESULT_READ_FAILED);
  EXPECT_EQ(flic_fault_text(flic.fault), "Is a directory");
}

class FlicDecoderSize : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

TEST_P(FlicDecoderSize, UndrawableSizeIsNotAFlicAndHoldsNoPicture) {
  FlicHeaderFields fields;
  fields.width = GetParam().first;
  fields.height = GetParam().second;
  TempFlic file(flic_file(fields, {}));
  FlicDecoder decoder{};
  EXPECT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_NOT_FLIC);
  EXPECT_TRUE(decoder.pixels.empty());
  EXPECT_EQ(decoder.surface.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlicDecoderSize,
                         ::testing::Values(std::pair<int16_t, int16_t>{0, 200},
                                           std::pair<int16_t, int16_t>{320, -1},
                                           std::pair<int16_t, int16_t>{32767, 32767}),
                         [](const ::testing::TestParamInfo<std::pair<int16_t, int16_t>>& info) {
                           return "width_" + std::to_string(info.param.first) + "_height_" +
                                  (info.param.second < 0 ? "minus_" + std::to_string(-info.param.second)
                                                         : std::to_string(info.param.second));
                         });

Bytes slot(uint32_t value) {
  Bytes out(animation_offset_marker(), animation_offset_marker() + ANIMATION_OFFSET_MARKER_BYTES);
  put_u32(out, value);
  return out;
}

uint32_t located(const Bytes& bytes) { return locate_flic(bytes.data(), bytes.size()); }

TEST(LocateFlic, BareFlicBeginsAtZero) {
  FlicHeaderFields fields;
  fields.magic = 0xAF12;
  EXPECT_EQ(located(flic_file(fields, {})), 0u);
}

// A program image: some code, the slot, more code, and `flic` at the slot's value.
Bytes packed_image(const Bytes& flic, const Bytes& stray = {}) {
  Bytes image = concat({Bytes(300, 0x90), stray, Bytes(100, 0)});
  const uint32_t length = static_cast<uint32_t>(image.size() + ANIMATION_OFFSET_MARKER_BYTES + 4 + 77);
  put_bytes(image, slot(length));
  image.resize(length, 0xCC);
  put_bytes(image, flic);
  return image;
}

TEST(LocateFlic, PackedImageGivesItsSlotsOffset) {
  FlicHeaderFields fields;
  fields.frames = 2;
  const Bytes image = packed_image(flic_file(fields, {}));
  EXPECT_EQ(located(image), image.size() - 128);
  const SlotSearch search = find_animation_slot(image.data(), image.size());
  ASSERT_EQ(search.found, SlotFound::ONE);
  EXPECT_EQ(search.offset, 400u);
  EXPECT_EQ(slot_value(image.data(), search.offset), image.size() - 128);
}

TEST(LocateFlic, AStrayCopyOfTheMarkerWithoutASymbolTableLeavesTheSlotUnknown) {
  // What the packer refuses to patch, the tools do not guess at either.
  FlicHeaderFields fields;
  const Bytes image = packed_image(flic_file(fields, {}), slot(0x12));
  EXPECT_EQ(find_animation_slot(image.data(), image.size()).found, SlotFound::AMBIGUOUS);
  EXPECT_EQ(located(image), 0u);
}

TEST(LocateFlic, NeitherGivesZero) {
  const Bytes no_flic_there = concat({Bytes(50, 3), slot(10), Bytes(50, 3)});
  EXPECT_EQ(find_animation_slot(no_flic_there.data(), no_flic_there.size()).found, SlotFound::ONE);
  EXPECT_EQ(located(no_flic_there), 0u);
  const Bytes nothing = Bytes(500, 3);
  EXPECT_EQ(find_animation_slot(nothing.data(), nothing.size()).found, SlotFound::NONE);
  EXPECT_EQ(located(nothing), 0u);
  EXPECT_EQ(located(Bytes{}), 0u);
}

TEST(FlicFile, OpensTheFlicBehindAPackedImage) {
  FlicHeaderFields fields;
  fields.frames = 1;
  fields.width = 2;
  fields.height = 1;
  const Bytes flic = flic_file(fields, {frame_record({chunk(16, {7, 8})})});
  const Bytes image = packed_image(flic);
  TempFlic file(image);
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  EXPECT_EQ(decoder.file.flic_offset, image.size() - flic.size());
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.pixels, (Bytes{7, 8}));
}

}  // namespace
