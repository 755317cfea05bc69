// Names the user gave, as messages show them: nothing in them reaches a terminal as a control.
#include <gtest/gtest.h>

#include <string>

#include "tools/flictool/command_line.h"

namespace {

struct NameCase {
  const char* why;
  std::string name;
  std::string shown;
};

TEST(ShownName, ControlsAreEscapedAndTextStays) {
  // An escaped byte becomes a backslash and three octal digits: ESC, 1Bh, gives \033. Malformed
  // UTF-8 is escaped byte by byte. C2h 9Bh is well formed but encodes the control U+009B, so both
  // bytes are escaped, while U+00A0 stays. Some literals are split before 2J because \x takes in
  // every hex digit that follows, and 2 is one.
  const NameCase cases[] = {
      {"plain", "intro.fli", "intro.fli"},
      {"an ESC sequence", "\x1b[2J\x1b[31mred.fli", "\\033[2J\\033[31mred.fli"},
      {"a title change ended by BEL", "\x1b]0;owned\a.fli", "\\033]0;owned\\007.fli"},
      {"a line break and a carriage return", "a\nb\rc", "a\\012b\\015c"},
      {"DEL", "x\x7fy", "x\\177y"},
      {"a backslash stays", "back\\slash", "back\\slash"},
      {"UTF-8 text stays", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9e.fli", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9e.fli"},
      {"CSI as a C1 control in UTF-8", "\xc2\x9b" "2J", "\\302\\233" "2J"},
      {"CSI as a lone byte", "\x9b" "2J", "\\233" "2J"},
      {"a sequence cut short", "a\xe2\x82", "a\\342\\202"},
      {"an overlong slash", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
      {"the first character past the C1 controls", "\xc2\xa0", "\xc2\xa0"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(shown_name(c.name), c.shown) << c.why;
    // The same name again as a const char*, which must be shown alike.
    EXPECT_EQ(shown_name(c.name.c_str()), c.shown) << c.why;
  }
}

}  // namespace
