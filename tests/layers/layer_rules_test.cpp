// The direction check on small trees made here: it must find a back-arrow wherever it hides and
// leave alone what the table allows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layers/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// A source tree in the temporary folder, gone when the object is. The process id and test name in
// its path keep tests running in parallel apart, and the name is why it can only be made inside a
// running test.
struct Tree {
  fs::path root;
  Tree() {
    root = fs::temp_directory_path() / ("layer_rules_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended without the destructor may have left under the same
    // name.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~Tree() { fs::remove_all(root); }
  void write(const std::string& path, const std::string& text) const {
    fs::create_directories((root / path).parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before a check
    // reads it.
    std::ofstream(root / path) << text;
  }
};

// The arrow between low and low/inner goes one way only, and top may use everything. The uneven
// blanks and the colon after the comment sign are there to be ignored by the reader.
const char* const TABLE =
    "# a comment\n"
    "low:\n"
    "low/inner: low\n"
    "high:   low   # after a comment sign nothing counts: top\n"
    "top: *\n";

LayerTable table_of(const Tree& tree, const std::string& text) {
  // Lies directly in the root, where the check does not look for sources, so it never changes a
  // file count.
  tree.write("layers.txt", text);
  LayerTable table;
  std::string error;
  EXPECT_TRUE(read_layer_table((tree.root / "layers.txt").string(), table, error)) << error;
  return table;
}

TEST(LayerTable, FoldersBelongToTheLongestRowThatHoldsThem) {
  Tree tree;
  const LayerTable table = table_of(tree, TABLE);
  EXPECT_EQ(layer_of(table, "low/a.h"), "low");
  EXPECT_EQ(layer_of(table, "low/inner/b.h"), "low/inner");
  // Begins with the letters of "low/inner" but has no slash after them, so the shorter row takes
  // it.
  EXPECT_EQ(layer_of(table, "low/innerly/c.h"), "low");
  EXPECT_EQ(layer_of(table, "lower/d.h"), "");
  EXPECT_EQ(layer_of(table, "vector"), "");
  EXPECT_EQ(table.uses.at("high"), std::set<std::string>{"low"});
}

TEST(LayerTable, RefusesRowsItCannotRead) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"low\n", "a row is 'folder: folders it may include'"},
      {"low:\nlow: high\nhigh:\n", "low has a second row"},
      {": low\nlow:\n", "a row without a folder"},
      {"low: nowhere\n", "low may use nowhere, which has no row of its own"},
  };
  // Each round's tree has the same path, so it must be destroyed before the next one is made,
  // which the loop's scope does.
  for (const Case& c : cases) {
    Tree tree;
    tree.write("layers.txt", c.text);
    LayerTable table;
    std::string error;
    EXPECT_FALSE(read_layer_table((tree.root / "layers.txt").string(), table, error)) << c.text;
    // Searched for rather than compared, because the message begins with the path of the temporary
    // table.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(LayerCheck, AllowedIncludesPass) {
  Tree tree;
  const LayerTable table = table_of(tree, TABLE);
  tree.write("low/a.h", "#pragma once\n#include <vector>\n#include \"b.h\"\n");
  tree.write("low/b.h", "#pragma once\n");
  tree.write("low/inner/c.h", "#include \"low/a.h\"\n");
  // The last include has blanks around its sign and angle brackets, and must be found all the
  // same.
  tree.write("high/d.cpp", "#include \"low/a.h\"\n#include \"high/e.h\"\n  #  include <low/b.h>\n");
  tree.write("high/e.h", "");
  tree.write("top/f.cpp", "#include \"high/e.h\"\n#include \"low/inner/c.h\"\n");
  tree.write("top/notes.txt", "#include \"nowhere/at/all.h\"\n");
  const LayerReport report = check_layers(tree.root.string(), table);
  // The streamed part is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  EXPECT_EQ(report.files, 6);
  // One from low/a.h (b.h beside it; <vector> belongs to no row), one from low/inner/c.h, three
  // from high/d.cpp and two from top/f.cpp. The include in notes.txt is not read.
  EXPECT_EQ(report.includes, 7);
}

TEST(LayerCheck, FindsEveryBackArrow) {
  Tree tree;
  const LayerTable table = table_of(tree, TABLE);
  tree.write("low/a.h", "#pragma once\n\n#include \"high/e.h\"\n");
  tree.write("low/b.h", "#include <high/e.h>\n");
  // Resolved through the file on disk: without high/e.h in the tree, the name would keep its "..",
  // match no row and be skipped.
  tree.write("low/c.h", "#include \"../high/e.h\"\n");
  tree.write("low/d.h", "#include \"low/inner/x.h\"\n");  // a parent may not use its inner folder
  tree.write("low/inner/x.h", "");
  tree.write("high/e.h", "#include \"top/g.h\"\n");
  tree.write("top/g.h", "");
  tree.write("stray/h.cpp", "");
  const LayerReport report = check_layers(tree.root.string(), table);
  // In path order, whatever order the files were written in. The stray file is a fault even though
  // it is empty and includes nothing.
  const std::vector<std::string> expected = {
      "high/e.h:1: includes top/g.h, but high may not use top",
      "low/a.h:3: includes high/e.h, but low may not use high",
      "low/b.h:1: includes high/e.h, but low may not use high",
      "low/c.h:1: includes high/e.h, but low may not use high",
      "low/d.h:1: includes low/inner/x.h, but low may not use low/inner",
      "stray/h.cpp: its folder has no row in the table",
  };
  EXPECT_EQ(report.faults, expected);
}

TEST(LayerCheck, SkipsBuildAndHiddenFolders) {
  Tree tree;
  const LayerTable table = table_of(tree, TABLE);
  tree.write("low/a.h", "");
  tree.write("build/CMakeCache.txt", "");
  // Were the folder not skipped, this file would be a fault of its own, as "build" has no row; the
  // same holds for ".git" below.
  tree.write("build/low/generated.cpp", "#include \"high/e.h\"\n");
  tree.write(".git/low/x.h", "#include \"high/e.h\"\n");
  const LayerReport report = check_layers(tree.root.string(), table);
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  EXPECT_EQ(report.files, 1);
}

}  // namespace
