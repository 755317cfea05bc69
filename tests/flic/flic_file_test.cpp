// What the tools decode: a flic of any size onto a picture of its own, frame by frame with the
// palette after each, without a virtual PC; the flic found in a bare file or behind a packed
// image; and the place of a fault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "flic/animation_slot_finder.h"
#include "flic/flic_file.h"
#include "flic/players.h"
#include "tests/flic/flic_fixture.h"

namespace {

// Builds flics in memory, stores them through TempFlic and checks what the file tools make of
// them. Decoder tests open a path, call decode_next_frame for one record after another and compare
// pixels, palette, frame count and fault in between; others stop at the open, or hand bytes
// straight to the slot search and sniff_flic. Pictures and palettes are formulas with a salt, so
// an expected result is computed again instead of stored. For a last record cut short, the
// expected picture is what the player draws from the same file, so player and decoder have to
// change together.
Bytes picture(int width, int height, int salt) {
  Bytes out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t x = i % static_cast<size_t>(width), y = i / static_cast<size_t>(width);
    // Tiles 7 pixels wide and 5 high give byte-run data both runs and changes: at x = 7, y = 0
    // with salt 0 the value is (1 ^ 0) * 3 = 3. Salts that differ modulo 64 give pictures that
    // differ in every pixel, so a pixel left over from the frame before shows up.
    out[i] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) * 3 + static_cast<size_t>(salt)) & 0x3F;
  }
  return out;
}

// Values stay in 0..63, the range in which the decoder holds its palette. That also leaves room to
// shift them left by two for a 256-level colour chunk: 63 becomes 252 and still fits a byte.
Bytes palette(int salt) {
  Bytes out(768);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((i * 5 + static_cast<size_t>(salt)) % 64);
  return out;
}

Bytes palette_of(const FlicDecoder& decoder) { return Bytes(decoder.palette, decoder.palette + 768); }

TEST(FlicDecoder, DecodesABigFlcFrameByFrameWithItsPalettes) {
  const Bytes first = picture(640, 480, 0), second = picture(640, 480, 9);
  Bytes rgb256 = palette(1);
  // Chunk 4 carries 8-bit colour levels and the decoder is expected to hand back 6-bit ones, so
  // the file gets palette(1) times four and the check after frame 1 compares with palette(1)
  // itself.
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
  // A comparison of pointers, not of contents: colours written through the surface must land in
  // the decoder's own array, which is what palette_of copies out.
  EXPECT_EQ(decoder.surface.palette, decoder.palette) << "the surface keeps its own palette";
  EXPECT_EQ(decoder.file.reader.origin_x, 0);
  EXPECT_EQ(decoder.file.reader.origin_y, 0);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.frames_decoded, 1u);
  EXPECT_EQ(decoder.pixels, first);
  EXPECT_EQ(palette_of(decoder), palette(1));
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  // The second picture comes from a delta chunk that covers the whole frame, so nothing of the
  // first one may remain.
  EXPECT_EQ(decoder.pixels, second);
  Bytes expected = palette(1);
  // The colour chunk of frame 2 skips 3 entries and sets one, so bytes 3 * 3 = 9 to 11 change and
  // the other 765 keep frame 1's colours. Chunk 11 holds 6-bit levels, hence 1, 2, 3 arrive
  // unshifted.
  expected[9] = 1, expected[10] = 2, expected[11] = 3;
  EXPECT_EQ(palette_of(decoder), expected);
  close_flic_decoder(decoder);
}

TEST(FlicDecoder, StartsFromAZeroPictureAndAZeroPalette) {
  FlicHeaderFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.frames = 1;
  // The one record has no chunks, so whatever the decoder shows after it is its starting state.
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
  // Byte 4 is the low byte of the record's magic, behind the 4-byte size: 0xF1FA turns into
  // 0xF100. Size and chunk stay good, so the magic alone decides the result.
  bad[4] = 0;
  TempFlic file(flic_file(fields, {good, bad}));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_BAD_FRAME);
  EXPECT_EQ(decoder.frames_decoded, 1u);
  // The bad record's chunk would have painted 5s; the old pixels show that the record is refused
  // before any of its chunks is drawn.
  EXPECT_EQ(decoder.pixels, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(decoder.file.fault.frame, 2u);
  // Offsets count from the start of the flic's file here, and frames from 1. The good record is 16
  // + 6 + 4 = 26 bytes (record header, chunk header, pixels), so the second begins at 128 + 26 =
  // 154.
  EXPECT_EQ(decoder.file.fault.offset, 128u + good.size());
  EXPECT_EQ(flic_fault_text(decoder.file.fault),
            "frame 2 at offset " + std::to_string(128 + good.size()) + ": Bad frame in flic");
  close_flic_decoder(decoder);
}

// One way for an open to fail. The code must come back both as the return value and in the fault,
// and the text is compared whole.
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
  // The file is written first and then removed, so the path is one that could be created and fails
  // for want of a file alone. TempFlic's destructor calls remove_file on it once more.
  if (!c.present) remove_file(file.path);
  FlicFile flic{};
  EXPECT_EQ(open_flic_file(flic, file.path.c_str()), c.code);
  EXPECT_EQ(flic.fault.code, c.code);
  // Frame 0 marks a fault found at opening, before any record; its text then carries no "frame N
  // at offset" in front.
  EXPECT_EQ(flic.fault.frame, 0u);
  EXPECT_EQ(flic_fault_text(flic.fault), c.text);
}

// Of the 128 header bytes 60 remain, which still include the magic at byte 4. That is what
// separates "cut short" from "not a flic", the verdict for the empty file.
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

// On Linux a folder can be opened for reading and the failure comes with the first read, so the
// code is the one for reads and the text is the system's message for it. It is not reported as
// RESULT_NOT_A_FILE, unlike the FIFO and the device below.
TEST(FlicFileFault, AFolderIsAReadFailure) {
  FlicFile flic{};
  EXPECT_EQ(open_flic_file(flic, "/tmp"), RESULT_READ_FAILED);
  EXPECT_EQ(flic_fault_text(flic.fault), "Is a directory");
}

// A FIFO nobody writes would block the open for ever, and a device such as /dev/zero would be
// read to the size limit: both are refused at once.
TEST(FlicFileFault, AFifoOrADeviceIsNotAFile) {
  const std::string fifo = temp_file_path("fifo");
  // mkfifo fails if the name already exists, for instance after a run that was broken off.
  remove_file(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    FlicFile flic{};
    EXPECT_EQ(open_flic_file(flic, path.c_str()), RESULT_NOT_A_FILE) << path;
    EXPECT_EQ(flic_fault_text(flic.fault), "not a regular file") << path;
  }
  remove_file(fifo);
}

class FlicDecoderSize : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

// Zero, negative and huge sizes get the same code as a file that is no flic. 32767 by 32767 would
// need 1,073,676,289 pixels; after the refusal the vector is empty and the surface points at
// nothing.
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
                           // GoogleTest allows no minus sign in a test name, so a height of -1 is
                           // spelled "minus_1".
                           return "width_" + std::to_string(info.param.first) + "_height_" +
                                  (info.param.second < 0 ? "minus_" + std::to_string(-info.param.second)
                                                         : std::to_string(info.param.second));
                         });

// The value lies directly behind the marker in four bytes, so a whole slot takes
// ANIMATION_OFFSET_MARKER_BYTES + 4; packed_image counts on that.
Bytes slot(uint32_t value) {
  Bytes out(animation_offset_marker(), animation_offset_marker() + ANIMATION_OFFSET_MARKER_BYTES);
  put_u32(out, value);
  return out;
}

// Where the sniff finds the flic, whether or not its header is then whole.
uint32_t located(const Bytes& bytes) {
  FlicReader reader{};
  uint32_t offset = 0;
  sniff_flic(bytes.data(), bytes.size(), reader, &offset);
  return offset;
}

TEST(LocateFlic, BareFlicBeginsAtZero) {
  FlicHeaderFields fields;
  fields.magic = 0xAF12;
  EXPECT_EQ(located(flic_file(fields, {})), 0u);
}

// A program image: some code, the slot, more code, and `flic` at the slot's value.
Bytes packed_image(const Bytes& flic, const Bytes& stray = {}) {
  Bytes image = concat({Bytes(300, 0x90), stray, Bytes(100, 0)});
  // The slot holds the image's final length, so that length has to be known before the slot is
  // appended: marker, 4-byte value and 77 bytes of later code are counted ahead. Without a stray
  // copy it comes to 400 + ANIMATION_OFFSET_MARKER_BYTES + 81.
  const uint32_t length = static_cast<uint32_t>(image.size() + ANIMATION_OFFSET_MARKER_BYTES + 4 + 77);
  put_bytes(image, slot(length));
  // Fills the 77 bytes behind the slot, so the flic put next begins exactly at the value the slot
  // holds.
  image.resize(length, 0xCC);
  put_bytes(image, flic);
  return image;
}

TEST(LocateFlic, PackedImageGivesItsSlotsOffset) {
  FlicHeaderFields fields;
  fields.frames = 2;
  const Bytes image = packed_image(flic_file(fields, {}));
  // A flic without records is its 128-byte header and nothing else, so it begins 128 bytes before
  // the end.
  EXPECT_EQ(located(image), image.size() - 128);
  const SlotSearch search = find_animation_slot(image.data(), image.size());
  ASSERT_EQ(search.found, SlotFound::ONE);
  // The search reports where the marker begins, behind 300 + 100 bytes of code, not where the
  // value lies; slot_value takes that same position.
  EXPECT_EQ(search.offset, 400u);
  EXPECT_EQ(slot_value(image.data(), search.offset), image.size() - 128);
}

TEST(LocateFlic, AStrayCopyOfTheMarkerWithoutASymbolTableLeavesTheSlotUnknown) {
  // What the packer refuses to patch, the tools do not guess at either.
  FlicHeaderFields fields;
  // The stray slot at offset 300 comes before the real one. Neither the first nor the last match
  // wins, and the flic is not found although the second slot holds its true offset.
  const Bytes image = packed_image(flic_file(fields, {}), slot(0x12));
  EXPECT_EQ(find_animation_slot(image.data(), image.size()).found, SlotFound::AMBIGUOUS);
  EXPECT_EQ(located(image), 0u);
}

TEST(LocateFlic, NeitherGivesZero) {
  // A slot is a claim that still has to be checked: its value 10 points into the filler of 3s,
  // where no flic begins, so the search finds one slot and the sniff still answers 0.
  const Bytes no_flic_there = concat({Bytes(50, 3), slot(10), Bytes(50, 3)});
  EXPECT_EQ(find_animation_slot(no_flic_there.data(), no_flic_there.size()).found, SlotFound::ONE);
  EXPECT_EQ(located(no_flic_there), 0u);
  const Bytes nothing = Bytes(500, 3);
  EXPECT_EQ(find_animation_slot(nothing.data(), nothing.size()).found, SlotFound::NONE);
  EXPECT_EQ(located(nothing), 0u);
  // The data pointer of an empty vector may be null, so this call also covers a size of 0 with
  // nothing behind the pointer.
  EXPECT_EQ(located(Bytes{}), 0u);
}

TEST(LocateFlic, ASectionTableThatWrapsRoundTheAddressSpaceNamesNoSlot) {
  // An ELF header whose section table begins at the last byte below 2^64: the fields of its
  // first entry would wrap round to the file's first bytes. The symbol table is then not there
  // to ask, and two copies of the marker stay ambiguous, with nothing read outside the file.
  Bytes image = concat({Bytes{0x7F, 'E', 'L', 'F', 2, 1}, Bytes(58, 0), slot(7), slot(9)});
  const uint64_t table = ~uint64_t{0};
  // The bytes 2 and 1 behind the magic mean 64-bit and little-endian. In such a header the section
  // table's offset is the eight bytes from 40 on, low byte first. With 64-byte entries the end of
  // the first one would be 2^64 - 1 + 64, which wraps to 63 and would pass a check made on the sum
  // alone.
  for (int i = 0; i < 8; ++i) image[40 + i] = static_cast<uint8_t>(table >> (8 * i));
  image[58] = 64;  // entry size
  image[60] = 3;   // entries
  EXPECT_EQ(find_animation_slot(image.data(), image.size()).found, SlotFound::AMBIGUOUS);
}

// The one sniff: where a file's flic begins, and whether its header is one the player takes.
struct SniffCase {
  const char* name;
  // A function rather than the bytes, so a case builds its file when the test body runs.
  Bytes (*bytes)();
  ResultCode verdict;
  bool packed;  // the flic lies behind a program image, at the end of the file
};

class Sniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniff, SaysWhereTheFlicBeginsAndWhetherThePlayerTakesIt) {
  const SniffCase& c = GetParam();
  const Bytes bytes = c.bytes();
  FlicReader reader{};
  // No case expects 99, so a sniff that left the offset unwritten would be noticed, on a refusal
  // as well.
  uint32_t offset = 99;
  EXPECT_EQ(sniff_flic(bytes.data(), bytes.size(), reader, &offset), c.verdict);
  // In the packed case the flic at the end is a 128-byte header and one empty record of 16 bytes.
  const uint32_t flic_at = c.packed ? static_cast<uint32_t>(bytes.size() - 128 - 16) : 0;
  EXPECT_EQ(offset, flic_at);
  // Result codes below zero are failures; the reader's fields are checked for an accepted flic
  // alone.
  if (c.verdict < 0) return;
  EXPECT_EQ(reader.source.file_offset, flic_at);
  EXPECT_EQ(reader.header.frames, 1);
  EXPECT_EQ(reader.header.speed, 100u) << "an FLI's 7 jiffies, as the player takes them";
  // Counted from the start of the flic, not of the file: it is 128 behind a program image too.
  EXPECT_EQ(reader.source.at, 128u) << "at frame 1";
}

Bytes one_frame_flic() {
  FlicHeaderFields fields;
  fields.frames = 1;
  fields.speed = 7;
  return flic_file(fields, {empty_frame()});
}
// 100 of the 144 bytes remain, so the magic is there but the header is not whole. The sniff then
// still gives the place, with RESULT_CUT_SHORT as its verdict.
Bytes cut_flic_header() {
  Bytes bytes = one_frame_flic();
  bytes.resize(100);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Sniff,
    ::testing::Values(SniffCase{"bare_flic", one_frame_flic, RESULT_SUCCESS, false},
                      SniffCase{"behind_a_program_image", [] { return packed_image(one_frame_flic()); },
                                RESULT_SUCCESS, true},
                      SniffCase{"header_cut_short", cut_flic_header, RESULT_CUT_SHORT, false},
                      SniffCase{"no_flic", [] { return Bytes(400, 0x55); }, RESULT_NOT_FLIC, false},
                      SniffCase{"nothing", [] { return Bytes{}; }, RESULT_NOT_FLIC, false}),
    [](const ::testing::TestParamInfo<SniffCase>& info) { return std::string(info.param.name); });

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
  // The open gets a path and no offset, so this value can come from nothing but the slot inside
  // the image.
  EXPECT_EQ(decoder.file.flic_offset, image.size() - flic.size());
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.pixels, (Bytes{7, 8}));
}

// A flic whose last frame record the end of the file cuts short: the tools decode it as the
// player does, reading the missing bytes as zeros, whatever the cut falls in.
constexpr int CUT_WIDTH = 16, CUT_HEIGHT = 8;

// Salt 5 against salt 0 in the first frame makes every pixel differ, so a zero-filled tail cannot
// be taken for pixels that were left alone.
Bytes second_picture() { return picture(CUT_WIDTH, CUT_HEIGHT, 5); }

// The colour chunk is 6 + 4 + 768 = 778 bytes, so the second chunk begins at 16 + 778 = 794 in the
// record. The cases that keep 16 + 6 + 4 + 300 and 16 + 778 + 3 bytes end inside the colours and
// inside that second chunk's header.
Bytes colour_and_byte_run() {
  const Bytes pixels = second_picture();
  return frame_record({chunk(11, full_palette_data(palette(7))),
                       chunk(15, byte_run_data(pixels.data(), CUT_WIDTH, CUT_HEIGHT))});
}
// The chunk's data opens with two 16-bit words, the first line and the line count. Keeping 16 + 6
// + 3 bytes therefore ends the file halfway through the count.
Bytes delta_fli() {
  const Bytes pixels = second_picture();
  return frame_record({chunk(12, delta_fli_full_data(pixels.data(), CUT_WIDTH, CUT_HEIGHT))});
}
Bytes literal() { return frame_record({chunk(16, second_picture())}); }
// Holds no pixel chunk: the first picture has to stay as it is while the cut falls in the colours.
Bytes colour_256() {
  Bytes rgb = palette(3);
  for (uint8_t& v : rgb) v = static_cast<uint8_t>(v << 2);
  return frame_record({chunk(4, full_palette_data(rgb))});
}

Bytes flic_ending_in(const Bytes& last, size_t cut) {
  FlicHeaderFields fields;
  fields.width = CUT_WIDTH;
  fields.height = CUT_HEIGHT;
  fields.frames = 2;
  const Bytes first = picture(CUT_WIDTH, CUT_HEIGHT, 0);
  Bytes flic = flic_file(fields, {frame_record({chunk(11, full_palette_data(palette(1))),
                                                chunk(15, byte_run_data(first.data(), CUT_WIDTH, CUT_HEIGHT))}),
                                  last});
  // The cut must not exceed the last record's size, or it would reach into the first record, which
  // the tests expect to decode whole.
  flic.resize(flic.size() - cut);
  return flic;
}

struct CutCase {
  const char* name;
  Bytes (*last_frame)();
  size_t cut;   // bytes taken off the end of the file, all of them from the last record
  size_t keep;  // or else: the bytes of the last record left in the file
};

// A keep other than 0 wins over cut. The literal record is 16 + 6 + 128 = 150 bytes, so keep = 16
// means a cut of 134. Keeping 0 bytes cannot be written this way, as 0 selects cut.
size_t cut_of(const CutCase& c, const Bytes& last) { return c.keep != 0 ? last.size() - c.keep : c.cut; }

class CutLastFrame : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutLastFrame, DecodesAsThePlayerDoesAndSaysHowMuchIsMissing) {
  const CutCase& c = GetParam();
  const Bytes last = c.last_frame();
  const size_t cut = cut_of(c, last);
  // The first 6 bytes are the record's size and its magic. A shorter rest is a fault instead of a
  // picture, as the last test of this file shows.
  ASSERT_LE(cut, last.size() - 6) << "the magic stays in the file";
  TempFlic file(flic_ending_in(last, cut));

  // The player, reading through DOS onto a surface of the flic's size.
  Bytes played(CUT_WIDTH * CUT_HEIGHT, 0), played_palette(768, 0);
  {
    // The machine lives in this block alone, and the flic is closed before it goes. The decoder
    // further down then runs with no virtual PC that it could lean on.
    ScopedTestMachine m;
    FlicReader reader{};
    ASSERT_EQ(open_flic_source_at(&reader, file.path.c_str(), 0), RESULT_SUCCESS);
    const DisplaySurface surface = memory_surface(played.data(), CUT_WIDTH, CUT_HEIGHT, played_palette.data());
    // Needs the header's size, so it comes after the open. Flic and surface are equally large,
    // which gives the origin 0, 0 that the decoder uses too.
    center_flic_on_surface(reader, surface);
    ASSERT_EQ(load_next_frame(reader, surface), RESULT_SUCCESS);
    ASSERT_EQ(load_next_frame(reader, surface), RESULT_SUCCESS);
    close_flic_source(reader);
  }

  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.missing, 0u);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS) << flic_fault_text(decoder.file.fault);
  // The count belongs to the frame just decoded: 0 after the whole first record, then exactly the
  // bytes taken off the file. Missing bytes are no fault, and the frame counts as decoded.
  EXPECT_EQ(decoder.missing, cut);
  EXPECT_EQ(decoder.pixels, played);
  EXPECT_EQ(palette_of(decoder), played_palette);
  EXPECT_EQ(decoder.frames_decoded, 2u);
  close_flic_decoder(decoder);
}

// Cuts inside a pixel packet, a run, a colour packet, a chunk header, and the record's own
// header behind its magic.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutLastFrame,
    ::testing::Values(CutCase{"byte_run_one_byte_short", colour_and_byte_run, 1, 0},
                      CutCase{"byte_run_half_gone", colour_and_byte_run, 60, 0},
                      CutCase{"inside_the_colour_packet", colour_and_byte_run, 0, 16 + 6 + 4 + 300},
                      CutCase{"inside_the_second_chunk_header", colour_and_byte_run, 0, 16 + 778 + 3},
                      CutCase{"delta_fli_one_byte_short", delta_fli, 1, 0},
                      CutCase{"delta_fli_in_its_line_count", delta_fli, 0, 16 + 6 + 3},
                      CutCase{"literal_one_byte_short", literal, 1, 0},
                      CutCase{"literal_most_pixels_gone", literal, 100, 0},
                      CutCase{"colour_256_one_byte_short", colour_256, 1, 0},
                      CutCase{"colour_256_half_gone", colour_256, 400, 0},
                      CutCase{"only_the_record_header", literal, 0, 16},
                      CutCase{"header_cut_behind_its_magic", literal, 0, 6},
                      CutCase{"header_cut_inside_its_chunk_count", literal, 0, 7}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(CutLastFrame, ARecordClaimingMoreThanAnyMemoryStillGivesThePicture) {
  // A literal picture in a record whose size, and its chunk's, claim 200 MB: the pixels the file
  // holds, then zeros, without the tools holding anything near that size.
  Bytes last = literal();
  const uint32_t claimed = 200u * 1024u * 1024u;
  for (size_t k = 0; k < 4; ++k) {
    last[k] = static_cast<uint8_t>(claimed >> (8 * k));
    // The chunk's size begins at byte 16, behind the record header. Taking 16 off the claim lets
    // the chunk fill the record exactly, so the two sizes agree with each other.
    last[16 + k] = static_cast<uint8_t>((claimed - 16) >> (8 * k));
  }
  TempFlic file(flic_ending_in(last, 40));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  // The file still holds 150 - 40 = 110 bytes of the record, so 209,715,200 - 110 = 209,715,090
  // are missing, counted against the claimed size and not the picture's.
  EXPECT_EQ(decoder.missing, claimed - (last.size() - 40));
  Bytes expected = second_picture();
  // Those 110 bytes include 88 of the 128 pixels; the 40 behind them are read as zeros, not kept
  // from frame 1.
  std::fill(expected.end() - 40, expected.end(), 0);
  EXPECT_EQ(decoder.pixels, expected);
  EXPECT_EQ(palette_of(decoder), palette(1));
  EXPECT_TRUE(decoder.cut_body.empty());
  close_flic_decoder(decoder);
}

TEST(CutLastFrame, ARecordCutBeforeItsMagicIsAFault) {
  // Leaves 5 bytes, the size and half of the magic. That is one byte less than the shortest rest
  // that still decodes.
  TempFlic file(flic_ending_in(literal(), literal().size() - 5));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  ASSERT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_CUT_SHORT);
  EXPECT_EQ(decoder.frames_decoded, 1u);
  EXPECT_EQ(decoder.file.fault.frame, 2u);
  close_flic_decoder(decoder);
}

}  // namespace
