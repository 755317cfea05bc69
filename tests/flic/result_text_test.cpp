/*
 * Checks the message given for a result code. Most codes have a fixed text, compared case by case
 * from a table, while open and read failures take theirs from the latest DOS error, so that test
 * first provokes real failures on a test machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "flic/result_text.h"
#include "platform/dos.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/case_names.h"

namespace {

struct TextCase {
  ResultCode code;
  const char* text;
};

class ResultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultText, GivesTheMessageOfTheCode) {
  EXPECT_STREQ(result_text(GetParam().code), GetParam().text) << "code " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultText,
    ::testing::Values(TextCase{0, "Success"}, TextCase{7, "Success"}, TextCase{32767, "Success"},
                      TextCase{-1, "Unspecified error"}, TextCase{-2, "Not enough memory"},
                      TextCase{-3, "Not a flic file"}, TextCase{-4, "Bad frame in flic"},
                      TextCase{-7, "Couldn't open display"}, TextCase{-8, "Couldn't open keyboard"},
                      TextCase{-9, "User canceled action"}, TextCase{-10, "Unknown error"},
                      TextCase{-11, "Unknown error"}, TextCase{-32768, "Unknown error"}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name, so the space and minus sign of "code -1" can't be passed on as
                           // they are.
                           return case_name("code " + std::to_string(info.param.code));
                         });

TEST(ResultText, OpenAndReadFailuresTellTheSystemsErrorText) {
  ScopedTestMachine m;
  ASSERT_LT(dos_open_read_only("/nonexistent-dir/animation.fli"), 0);
  const std::string system_text = dos_error_text();
  EXPECT_EQ(system_text, "No such file or directory");
  EXPECT_EQ(std::string(result_text(RESULT_OPEN_FAILED)), system_text);
  uint8_t byte = 0;
  // No file was opened under handle 19, so this read replaces the error left by the failed open,
  // and both codes then give the new text.
  ASSERT_LT(dos_read(19, &byte, 1), 0);
  EXPECT_STREQ(result_text(RESULT_READ_FAILED), "Bad file number");
  EXPECT_STREQ(result_text(RESULT_OPEN_FAILED), "Bad file number") << "both follow the error number";
}

}  // namespace
