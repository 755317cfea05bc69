// The animation the build appends to the program: its header, its size budget, the chunk kinds
// it uses, and that every record decodes cleanly with the ring frame returning to frame 1.
#include <gtest/gtest.h>

#include <set>

#include "tests/encoder/model_player.h"
#include "tools/encoder/output_file.h"

namespace {

#ifdef GLIMMER_INTRO_FLI_PATH
// Checks the flic file whose path the build passes in as a macro; without the macro the path is
// null and the tests skip themselves. Each test loads and parses the file afresh, so they share no
// state and can run in any order.
constexpr const char* INTRO_PATH = GLIMMER_INTRO_FLI_PATH;
#else
constexpr const char* INTRO_PATH = nullptr;
#endif

struct Intro {
  std::vector<uint8_t> bytes;
  ParsedFlic flic;
};

bool load_intro(Intro& intro) {
  std::string why;
  // The null test must come first, before the path is used. The parser's reason is dropped, so a
  // failing test reports only the path.
  return INTRO_PATH != nullptr && read_whole_file(INTRO_PATH, intro.bytes) &&
         parse_flic(intro.bytes, intro.flic, why);
}

TEST(BuiltInIntro, HeaderAndBudget) {
  if (INTRO_PATH == nullptr) GTEST_SKIP() << "the intro is not part of this build";
  Intro intro;
  ASSERT_TRUE(load_intro(intro)) << INTRO_PATH;
  EXPECT_EQ(intro.flic.magic, 0xAF11);
  EXPECT_EQ(intro.flic.width, 320);
  EXPECT_EQ(intro.flic.height, 200);
  EXPECT_EQ(intro.flic.depth, 8);
  EXPECT_EQ(intro.flic.speed, 7u);
  // The header's own size must match the file's length, so a cut file or trailing bytes fail.
  EXPECT_EQ(intro.flic.size, intro.bytes.size());
  EXPECT_LE(intro.bytes.size(), 2u * 1024u * 1024u);
  // At 7 jiffies of 1/70 s a frame lasts 1/10 s, so these bounds mean about 110 to 130 seconds.
  EXPECT_GE(intro.flic.frames, 1100);
  EXPECT_LE(intro.flic.frames, 1300);
}

TEST(BuiltInIntro, UsesTheFliChunkKindsAndHoldsPictures) {
  if (INTRO_PATH == nullptr) GTEST_SKIP() << "the intro is not part of this build";
  Intro intro;
  ASSERT_TRUE(load_intro(intro)) << INTRO_PATH;
  std::set<uint16_t> kinds;
  int empty = 0;
  for (const ParsedRecord& r : intro.flic.records) {
    if (r.chunks == 0) ++empty;
    for (const ParsedChunk& c : r.chunk_list) kinds.insert(c.type);
  }
  // Kinds 11 and 12 must both occur; the loop below also allows 13 and 15, but does not require
  // them.
  EXPECT_TRUE(kinds.count(11) == 1 && kinds.count(12) == 1);
  for (uint16_t kind : kinds) {
    EXPECT_TRUE(kind == 11 || kind == 12 || kind == 13 || kind == 15) << "chunk type " << kind;
  }
  EXPECT_GT(empty, 0);
}

TEST(BuiltInIntro, DecodesCleanlyAndRingsBackToTheStart) {
  if (INTRO_PATH == nullptr) GTEST_SKIP() << "the intro is not part of this build";
  Intro intro;
  ASSERT_TRUE(load_intro(intro)) << INTRO_PATH;
  std::vector<ModelScreen> screens;
  std::string why;
  ASSERT_TRUE(play_all(intro.bytes, screens, why)) << why;
  // The last screen is the ring frame's. The palette is compared too, since equal pixel indices
  // under another palette would show different colours.
  EXPECT_EQ(screens.back().pixels, screens.front().pixels);
  EXPECT_EQ(screens.back().palette, screens.front().palette);
}

}  // namespace
