// One rule for how far a frame record reaches, and what the tools on the one walker of records
// make of it: `flictool info` and `flictool frames`, and the packer. A size up to the header's
// own 16 bytes (negative ones too) is an empty record; the missing tail of a record that the file
// cuts short is read as zeros by the player, info and frames, and refused by the packer. (The
// walker itself, through a DOS file and from memory, is tested in tests/flic.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "flic/animation_slot.h"
#include "flic/flic_file.h"
#include "tests/flic/flic_fixture.h"
#include "tools/pack/pack_executable.h"

namespace {

struct SizeCase {
  const char* name;
  int32_t size;      // the size field of frame 1
  bool cut_short;    // the file ends 10 bytes into frame 1's body, with no frame 2
  uint32_t body;     // the body that the size field gives frame 1
};

// Frame 1 with the size under test, then frame 2, which sets pixel (3, 0) to 3: read from the
// right place only when frame 1 reached exactly as far as the rule says.
Bytes flic_with_first_record(const SizeCase& c) {
  FlicHeaderFields fields;
  fields.width = 8;
  fields.height = 2;
  fields.frames = c.cut_short ? 1 : 2;
  Bytes first = frame_record_raw(c.size, 0xF1FA, 0, Bytes(c.body, 0));
  if (c.cut_short) {
    first.resize(16 + 10);
    return flic_file(fields, {first});
  }
  return flic_file(fields, {first, marker_frame(3)});
}

class RecordSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordSize, FramesDecodesTheSameRecords) {
  const SizeCase& c = GetParam();
  TempFlic file(flic_with_first_record(c));
  FlicDecoder decoder{};
  ASSERT_EQ(open_flic_decoder(decoder, file.path.c_str()), RESULT_SUCCESS);
  if (c.cut_short) {
    EXPECT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
    EXPECT_EQ(decoder.missing, c.body - 10);
    EXPECT_EQ(decode_next_frame(decoder), RESULT_CUT_SHORT) << "nothing behind it";
    EXPECT_EQ(flic_fault_text(decoder.file.fault), "frame 2 at offset " + std::to_string(128 + 16 + 10) +
                                                       ": cut short by the end of the file");
    return;
  }
  EXPECT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decode_next_frame(decoder), RESULT_SUCCESS);
  EXPECT_EQ(decoder.pixels[3], 3);
}

TEST_P(RecordSize, PackTakesWhatThePlayerTakesAndRefusesWhatIsCutShort) {
  const SizeCase& c = GetParam();
  Bytes image(600, 0x90);
  // The slot: the marker and a value of 0, as an image is before it is packed.
  image.insert(image.begin() + 100, 4, 0);
  image.insert(image.begin() + 100, animation_offset_marker(),
               animation_offset_marker() + ANIMATION_OFFSET_MARKER_BYTES);
  std::vector<uint8_t> out;
  PackReport report;
  const ResultCode result = pack_bytes(image, flic_with_first_record(c), out, report);
  if (c.cut_short) {
    EXPECT_EQ(result, PACK_FLIC_CUT_SHORT);
    EXPECT_EQ(report.bad_frame, 1u);
  } else {
    EXPECT_GE(result, 0) << status_text(result);
  }
}

#ifdef FLICTOOL_PATH
TEST_P(RecordSize, InfoAndFramesTakeEveryRecordThePlayerTakes) {
  const SizeCase& c = GetParam();
  TempFlic file(flic_with_first_record(c));
  const std::string outdir = file.path + ".frames";
  for (const std::string& command : {"info " + file.path, "frames " + file.path + " " + outdir + " --raw"}) {
    const int raw = std::system((std::string(FLICTOOL_PATH) + " " + command + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << command;
  }
  std::system(("rm -rf '" + outdir + "'").c_str());
}
#endif

INSTANTIATE_TEST_SUITE_P(
    EdgeSizes, RecordSize,
    ::testing::Values(SizeCase{"size_0", 0, false, 0}, SizeCase{"size_8", 8, false, 0},
                      SizeCase{"size_15", 15, false, 0}, SizeCase{"size_16", 16, false, 0},
                      SizeCase{"size_17", 17, false, 1}, SizeCase{"size_minus_2_to_the_31", INT32_MIN, false, 0},
                      SizeCase{"size_minus_1", -1, false, 0}, SizeCase{"size_40_cut_short", 40, true, 24}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
