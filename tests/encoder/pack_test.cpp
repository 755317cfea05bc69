// The packer: the image's slot gets the image length, the flic follows unchanged but for a wrong
// size field, and a failure leaves no output behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "flic/animation_slot.h"
#include "tests/encoder/pack_fixtures.h"
#include "tools/encoder/output_file.h"
#include "tools/pack/pack_executable.h"

namespace {

// Synthetic images stand in for executables: filler bytes, then the marker text with a four-byte
// slot right behind it, so with the default lead the slot lies at 1000 + MARKER. The PackBytes
// tests call pack_bytes on vectors in memory; the others go through pack_executable with files in
// a TempDir, which also brings in file modes, read and write failures and the replacing of an
// earlier flic. Both read the slot and the flic's size field back with u32_at.
constexpr size_t MARKER = ANIMATION_OFFSET_MARKER_BYTES;

// Every marker is followed by its zeroed slot and 37 bytes of padding, so one marker gives 1000 +
// MARKER + 41 bytes. Zero markers leave filler alone, and two make the choice of slot ambiguous.
std::vector<uint8_t> image_with_markers(int markers, size_t lead = 1000) {
  std::vector<uint8_t> image(lead, 0x90);
  for (int i = 0; i < markers; ++i) {
    image.insert(image.end(), animation_offset_marker(), animation_offset_marker() + MARKER);
    image.insert(image.end(), {0, 0, 0, 0});
    image.insert(image.end(), 37, 0xCC);
  }
  return image;
}

// Little-endian read; at + 4 must not pass the end, as nothing checks it. The top byte is cast
// before the shift because a promoted int would run into its sign bit from 0x80 up. Bytes F4 01 00
// 00 give 500.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST(PackBytes, PatchesTheSlotAndAppendsTheFlic) {
  std::vector<uint8_t> image = image_with_markers(1);
  std::vector<uint8_t> flic = small_flic();
  std::vector<uint8_t> out;
  PackReport report;
  ASSERT_EQ(pack_bytes(image, flic, out, report), 0);
  ASSERT_EQ(out.size(), image.size() + flic.size());
  EXPECT_EQ(u32_at(out, 1000 + MARKER), image.size());
  // Only the slot differs from the image.
  std::vector<uint8_t> expected = image;
  // The slot's value was checked above, so it is copied over to let the comparison cover the rest
  // of the image.
  std::memcpy(expected.data() + 1000 + MARKER, out.data() + 1000 + MARKER, 4);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
  EXPECT_TRUE(std::equal(flic.begin(), flic.end(), out.begin() + static_cast<long>(image.size())));
  EXPECT_EQ(u32_at(out, image.size()), out.size() - image.size());
}

TEST(PackBytes, MissingRingFrameIsAccepted) {
  std::vector<uint8_t> flic = small_flic();
  // The size field still counts the 16 bytes taken off, so the result is PACK_SIZE_FIXED and not
  // 0.
  flic.resize(flic.size() - 16);
  std::vector<uint8_t> out;
  PackReport report;
  EXPECT_EQ(pack_bytes(image_with_markers(1), flic, out, report), PACK_SIZE_FIXED);
}

TEST(PackBytes, WrongSizeFieldIsCorrectedInTheCopy) {
  std::vector<uint8_t> flic = small_flic();
  // The low byte wraps without a carry, so the field ends up 9 too high or 247 too low. The true
  // length grows by only 3 below, so the field is wrong in either case.
  flic[0] = static_cast<uint8_t>(flic[0] + 9);
  uint32_t wrong = u32_at(flic, 0);
  flic.insert(flic.end(), {1, 2, 3});  // trailing bytes count as part of the flic
  std::vector<uint8_t> out;
  PackReport report;
  std::vector<uint8_t> image = image_with_markers(1);
  ASSERT_EQ(pack_bytes(image, flic, out, report), PACK_SIZE_FIXED);
  EXPECT_EQ(report.old_size_field, wrong);
  EXPECT_EQ(u32_at(out, image.size()), flic.size());
  EXPECT_EQ(out.size() - image.size(), flic.size());
}

struct Refusal {
  const char* name;
  std::vector<uint8_t> image;
  std::vector<uint8_t> flic;
  ResultCode expected;
};

// The cuts follow the file layout: a 128-byte header, then records that each start with their own
// four-byte size.
std::vector<Refusal> refusals() {
  std::vector<uint8_t> flic = small_flic();
  std::vector<uint8_t> bad_magic = flic;
  bad_magic[4] = 0x12;
  bad_magic[5] = 0x34;
  std::vector<uint8_t> short_flic(flic.begin(), flic.begin() + 100);
  // Leaves 10 bytes of the first record's 16-byte header.
  std::vector<uint8_t> header_cut(flic.begin(), flic.begin() + 128 + 10);
  // The first size leads to the second record, whose own size leads to its end. Stopping one byte
  // before that end cuts a frame the packer needs, unlike the cut of 16 bytes off the very end,
  // which is accepted.
  size_t frame2_end = 128 + u32_at(flic, 128) + u32_at(flic, 128 + u32_at(flic, 128));
  std::vector<uint8_t> body_cut(flic.begin(), flic.begin() + static_cast<long>(frame2_end - 1));
  std::vector<uint8_t> bad_frame = flic;
  // Byte 4 of a record is the low byte of its magic, just after the size.
  bad_frame[128 + 4] = 0;
  // A marker at the very end has no room for its slot, so it does not count.
  std::vector<uint8_t> cut(image_with_markers(1));
  // Keeps the whole marker but only 2 of the slot's 4 bytes.
  cut.resize(1000 + MARKER + 2);
  return {
      {"no_marker", image_with_markers(0), flic, PACK_NO_MARKER},
      {"two_markers", image_with_markers(2), flic, PACK_MANY_MARKERS},
      {"marker_without_slot", cut, flic, PACK_NO_MARKER},
      {"bad_magic", image_with_markers(1), bad_magic, PACK_NOT_A_FLIC},
      {"short_flic", image_with_markers(1), short_flic, PACK_NOT_A_FLIC},
      {"empty_flic", image_with_markers(1), {}, PACK_NOT_A_FLIC},
      {"cut_in_a_frame_header", image_with_markers(1), header_cut, PACK_FLIC_CUT_SHORT},
      {"cut_in_a_frame_body", image_with_markers(1), body_cut, PACK_FLIC_CUT_SHORT},
      {"bad_frame_magic", image_with_markers(1), bad_frame, PACK_BAD_FRAME},
  };
}

// The checks are EXPECTs, so one wrong row does not hide the rows after it, and the row's name
// tells which one failed.
TEST(PackBytes, RefusesWithItsCode) {
  for (const Refusal& r : refusals()) {
    std::vector<uint8_t> out;
    PackReport report;
    EXPECT_EQ(pack_bytes(r.image, r.flic, out, report), r.expected) << r.name;
    EXPECT_NE(status_row(r.expected), nullptr) << r.name << ": a code of the status table";
  }
}

TEST(PackExecutable, WritesAnExecutableLikeTheImage) {
  TempDir dir;
  std::vector<uint8_t> image = image_with_markers(1);
  std::vector<uint8_t> flic = small_flic();
  // 0751 differs from the flic's 0644 and is an unusual mode, so finding it on the output shows
  // that it came from the image.
  ASSERT_EQ(write_file_replacing(dir.file("image"), image, 0751), 0);
  ASSERT_EQ(write_file_replacing(dir.file("intro.fli"), flic, 0644), 0);
  PackReport report;
  ASSERT_EQ(pack_executable(dir.file("image"), dir.file("intro.fli"), dir.file("out"), &report), 0);
  std::vector<uint8_t> out;
  ASSERT_TRUE(read_whole_file(dir.file("out"), out));
  EXPECT_EQ(out.size(), image.size() + flic.size());
  EXPECT_EQ(u32_at(out, 1000 + MARKER), image.size());
  struct stat st = {};
  ASSERT_EQ(::stat(dir.file("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);
  EXPECT_EQ(report.image_bytes, image.size());
}

// What the image given to pack is: a bare image, a program packed before (its flic is replaced,
// so packing it again gives what packing the bare image gives), or an image whose slot points at
// bytes that are no flic (taken whole).
struct ImageCase {
  const char* name;
  std::vector<uint8_t> (*image)();
  bool packed;  // the packer takes off what lies behind the bare image
};

std::vector<uint8_t> bare_image() { return image_with_markers(1); }
std::vector<uint8_t> packed_program() {
  std::vector<uint8_t> out;
  PackReport report;
  std::vector<uint8_t> other = small_flic();
  // The shorter length keeps the count of replaced bytes from being mistaken for the new flic's
  // length.
  other.resize(other.size() - 16);  // no ring frame: another length than the new flic's
  pack_bytes(image_with_markers(1), other, out, report);
  return out;
}
std::vector<uint8_t> slot_pointing_at_code() {
  std::vector<uint8_t> image = image_with_markers(1);
  // Offset 500 falls inside the 1000 filler bytes, where no flic starts. It is stored as F4 01 00
  // 00.
  const uint32_t into_the_code = 500;
  for (size_t k = 0; k < 4; ++k) image[1000 + MARKER + k] = static_cast<uint8_t>(into_the_code >> (8 * k));
  return image;
}

class PackImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PackImage, AProgramPackedBeforeHasItsFlicReplaced) {
  const ImageCase& c = GetParam();
  TempDir dir;
  const std::vector<uint8_t> image = c.image();
  const std::vector<uint8_t> flic = small_flic();
  ASSERT_EQ(write_file_replacing(dir.file("image"), image, 0755), 0);
  ASSERT_EQ(write_file_replacing(dir.file("intro.fli"), flic, 0644), 0);
  PackReport report;
  ASSERT_EQ(pack_executable(dir.file("image"), dir.file("intro.fli"), dir.file("out"), &report), 0);
  // What lies behind the bare image is exactly the earlier flic, so the difference in length is
  // the number of bytes the packer should drop.
  const size_t replaced = c.packed ? image.size() - bare_image().size() : 0;
  if (c.packed) {
    EXPECT_GT(replaced, 0u) << "a packed program has a flic behind it";
  }
  EXPECT_EQ(report.replaced_bytes, replaced);
  std::vector<uint8_t> out;
  ASSERT_TRUE(read_whole_file(dir.file("out"), out));
  // The expected file comes from packing the kept part in memory. Its slot may still hold an old
  // value, such as 500, which packing overwrites with the kept length.
  const std::vector<uint8_t> kept(image.begin(), image.end() - static_cast<long>(replaced));
  std::vector<uint8_t> expected;
  PackReport expected_report;
  ASSERT_GE(pack_bytes(kept, flic, expected, expected_report), 0);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(u32_at(out, 1000 + MARKER), kept.size());
}

INSTANTIATE_TEST_SUITE_P(
    Images, PackImage,
    ::testing::Values(ImageCase{"bare_image", bare_image, false}, ImageCase{"packed_program", packed_program, true},
                      ImageCase{"slot_pointing_at_code", slot_pointing_at_code, false}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// Two failures at different stages: an image that is read but refused for its two markers, then an
// image that cannot be read at all. The first must not create its output, and the second must
// leave the three bytes already there untouched.
TEST(PackExecutable, FailureLeavesNoOutputAndKeepsAnOldOne) {
  TempDir dir;
  ASSERT_EQ(write_file_replacing(dir.file("image"), image_with_markers(2), 0755), 0);
  ASSERT_EQ(write_file_replacing(dir.file("intro.fli"), small_flic(), 0644), 0);
  EXPECT_EQ(pack_executable(dir.file("image"), dir.file("intro.fli"), dir.file("out")),
            PACK_MANY_MARKERS);
  EXPECT_FALSE(exists(dir.file("out")));
  ASSERT_EQ(write_file_replacing(dir.file("old"), {7, 7, 7}, 0644), 0);
  PackReport report;
  EXPECT_EQ(pack_executable(dir.file("missing"), dir.file("intro.fli"), dir.file("old"), &report),
            PACK_READ_FAILED);
  EXPECT_EQ(report.failed_path, dir.file("missing"));
  std::vector<uint8_t> old;
  ASSERT_TRUE(read_whole_file(dir.file("old"), old));
  // The three entries counted next are image, intro.fli and old.
  EXPECT_EQ(old, (std::vector<uint8_t>{7, 7, 7}));
  // Nothing but the files written here is left in the directory: no temporary pieces.
  EXPECT_EQ(std::system(("test $(ls '" + dir.path + "' | wc -l) -eq 3").c_str()), 0);
}

// Both inputs are good, so the failure can come only from the output, whose folder does not exist;
// failed_path must then name the output and not an input.
TEST(PackExecutable, UnwritableOutputIsAFailure) {
  TempDir dir;
  ASSERT_EQ(write_file_replacing(dir.file("image"), image_with_markers(1), 0755), 0);
  ASSERT_EQ(write_file_replacing(dir.file("intro.fli"), small_flic(), 0644), 0);
  PackReport report;
  EXPECT_EQ(pack_executable(dir.file("image"), dir.file("intro.fli"), dir.file("no/such/dir/out"),
                            &report),
            WRITE_FAILED);
  EXPECT_EQ(report.failed_path, dir.file("no/such/dir/out"));
}

}  // namespace
