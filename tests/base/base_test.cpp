// The shared numbers: one status table whose families never share a code and whose every code
// has its text, and screen sizes that the device layer and the platform's renderer take from the
// same place.
#include <gtest/gtest.h>

#include <string>

#include "base/pc.h"
#include "base/result_code.h"
#include "devices/display.h"
#include "flic/result_text.h"
#include "platform/vga_render.h"

namespace {

TEST(ResultCodes, NoTwoFamiliesShareARange) {
  for (const StatusRange& a : STATUS_FAMILIES) {
    EXPECT_LE(a.bottom, a.top) << a.name;
    EXPECT_LT(a.top, 0) << a.name << ": a family's failures are negative";
    for (const StatusRange& b : STATUS_FAMILIES) {
      if (&a == &b) continue;
      EXPECT_TRUE(a.bottom > b.top || a.top < b.bottom) << a.name << " and " << b.name << " overlap";
      EXPECT_NE(a.family, b.family) << a.name << " and " << b.name;
    }
  }
}

TEST(ResultCodes, EveryCodeHasItsOwnTextButTheTwoTheSystemAnswers) {
  for (const StatusRow& row : STATUS_TABLE) {
    const std::string text = row.text;
    if (row.code == RESULT_OPEN_FAILED || row.code == RESULT_READ_FAILED) {
      EXPECT_EQ(text, "") << "code " << row.code << " is worded by the system";
      continue;
    }
    EXPECT_FALSE(text.empty()) << "code " << row.code;
    EXPECT_NE(text, UNKNOWN_STATUS_TEXT) << "code " << row.code;
    EXPECT_EQ(std::string(status_text(row.code)), text) << "code " << row.code;
  }
}

// The table itself is held to these at compile time; here they meet tables that break them.
TEST(ResultCodes, TheCompileTimeChecksFindASharedCodeAndACodeOutsideItsRange) {
  const StatusRow shared[] = {{-20, StatusFamily::ENCODER, "a"},
                              {-21, StatusFamily::ENCODER, "b"},
                              {-20, StatusFamily::ENCODER, "c"}};
  EXPECT_FALSE(status_codes_unique(shared, std::size(shared)));
  EXPECT_TRUE(status_codes_unique(shared, 2));
  const StatusRow outside[] = {{-29, StatusFamily::ENCODER, "a"}, {-30, StatusFamily::ENCODER, "b"}};
  EXPECT_FALSE(status_codes_in_range(outside, std::size(outside)));
  EXPECT_TRUE(status_codes_in_range(outside, 1));
  const StatusRow homeless[] = {{-20, static_cast<StatusFamily>(200), "a"}};
  EXPECT_FALSE(status_codes_in_range(homeless, std::size(homeless))) << "a family without a range";
  const StatusRow success[] = {{1, StatusFamily::PACKER, "a"}};
  EXPECT_TRUE(status_codes_in_range(success, std::size(success))) << "a success lies in no range";
}

TEST(ResultCodes, ACodeWithoutARowIsASuccessOrUnknown) {
  EXPECT_STREQ(status_text(7), "Success");
  EXPECT_STREQ(status_text(PACK_SIZE_FIXED), "the flic's size field was wrong and has been corrected");
  EXPECT_STREQ(status_text(-19), UNKNOWN_STATUS_TEXT);
  EXPECT_STREQ(status_text(-32768), UNKNOWN_STATUS_TEXT);
}

TEST(ResultCodes, ThePlayersMessagesKeepTheirNumbers) {
  // The show prints these texts; they are looked up by number.
  EXPECT_STREQ(result_text(RESULT_NO_MEMORY), "Not enough memory");
  EXPECT_STREQ(result_text(RESULT_BAD_FRAME), "Bad frame in flic");
  // No operation gives -1, -8 or -9, but the table keeps their texts at their numbers.
  EXPECT_STREQ(result_text(-1), "Unspecified error");
  EXPECT_STREQ(result_text(-8), "Couldn't open keyboard");
  EXPECT_STREQ(result_text(-9), "User canceled action");
  // Every other family is unknown to the show, and so are the player's codes past its table.
  for (const StatusRow& row : STATUS_TABLE) {
    if (row.code >= 0 || row.family == StatusFamily::SHOW) continue;
    EXPECT_STREQ(result_text(row.code), "Unknown error") << "code " << row.code;
  }
  EXPECT_STREQ(result_text(PACK_SIZE_FIXED), "Success");
}

TEST(ScreenSizes, TheDisplayAndTheRendererAgreeOnModeThirteen) {
  EXPECT_EQ(MODE_13H_WIDTH * MODE_13H_HEIGHT, MODE_13H_PIXELS);
  EXPECT_EQ(MODE_13H_PIXELS, 64000);
  EXPECT_EQ(TEXT_PICTURE_WIDTH, TEXT_COLUMNS * 9);
  EXPECT_EQ(TEXT_PICTURE_HEIGHT, TEXT_ROWS * 16);
}

}  // namespace
