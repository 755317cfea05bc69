// The shared numbers: one status type whose families never share a code, and screen sizes that
// the device layer and the platform's renderer take from the same place.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/pc.h"
#include "base/result_code.h"
#include "devices/display.h"
#include "flic/result_text.h"
#include "platform/vga_render.h"
#include "tools/encoder/encoder_result.h"
#include "tools/pack/pack_executable.h"

namespace {

struct Family {
  const char* name;
  ResultCode top;  // the end of the range nearest zero
  ResultCode bottom;
  std::vector<ResultCode> codes;
};

const Family FAMILIES[] = {
    {"player", -1, -19,
     {RESULT_NO_MEMORY, RESULT_NOT_FLIC, RESULT_BAD_FRAME, RESULT_OPEN_FAILED, RESULT_READ_FAILED,
      RESULT_DISPLAY_FAILED, RESULT_KEY_PRESSED, RESULT_CUT_SHORT, RESULT_NOT_A_FILE}},
    {"encoder", -20, -29,
     {ENCODE_NO_FRAMES, ENCODE_BAD_SIZE, ENCODE_MIXED_SIZES, ENCODE_BAD_PIXELS,
      ENCODE_BAD_PALETTE, ENCODE_TOO_MANY_FRAMES, ENCODE_BAD_SPEED, ENCODE_NOT_STARTED,
      ENCODE_TOO_LARGE, WRITE_FAILED}},
    {"packer", -30, -39,
     {PACK_NO_MARKER, PACK_MANY_MARKERS, PACK_NOT_A_FLIC, PACK_READ_FAILED, PACK_IMAGE_TOO_LARGE,
      PACK_FLIC_CUT_SHORT, PACK_BAD_FRAME}},
    {"font reader", -40, -49,
     {PSF_FILE_MISSING, PSF_READ_FAILED, PSF_BAD_FORMAT, PSF_NO_UNICODE_TABLE}},
    {"asset writers", -50, -59, {ARRAY_SOURCE_WRITE_FAILED}},
};

TEST(ResultCodes, EveryFailureLiesInItsFamilysRangeAndNoTwoShareANumber) {
  std::set<ResultCode> seen;
  for (const Family& family : FAMILIES) {
    for (ResultCode code : family.codes) {
      EXPECT_LE(code, family.top) << family.name << " code " << code;
      EXPECT_GE(code, family.bottom) << family.name << " code " << code;
      EXPECT_TRUE(seen.insert(code).second) << family.name << " code " << code << " is taken";
    }
  }
}

TEST(ResultCodes, TheEncoderAndPackerTextsNameEachOfTheirCodes) {
  for (const Family& family : FAMILIES) {
    const std::string name = family.name;
    if (name != "encoder" && name != "packer") continue;
    for (ResultCode code : family.codes) {
      EXPECT_STRNE(pack_result_text(code), "unknown error") << name << " code " << code;
    }
  }
}

TEST(ResultCodes, ThePlayersMessagesKeepTheirNumbers) {
  // The show prints these texts; they are looked up by number.
  EXPECT_STREQ(result_text(RESULT_NO_MEMORY), "Not enough memory");
  EXPECT_STREQ(result_text(RESULT_BAD_FRAME), "Bad frame in flic");
  // No operation gives -1, -8 or -9, but the table keeps their texts at their numbers.
  EXPECT_STREQ(result_text(-1), "Unspecified error");
  EXPECT_STREQ(result_text(-8), "Couldn't open keyboard");
  EXPECT_STREQ(result_text(-9), "User canceled action");
  EXPECT_STREQ(result_text(ENCODE_NO_FRAMES), "Unknown error");
}

TEST(ScreenSizes, TheDisplayAndTheRendererAgreeOnModeThirteen) {
  EXPECT_EQ(MODE_13H_WIDTH * MODE_13H_HEIGHT, MODE_13H_PIXELS);
  EXPECT_EQ(MODE_13H_PIXELS, 64000);
  EXPECT_EQ(TEXT_PICTURE_WIDTH, TEXT_COLUMNS * 9);
  EXPECT_EQ(TEXT_PICTURE_HEIGHT, TEXT_ROWS * 16);
}

}  // namespace
