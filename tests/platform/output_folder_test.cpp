// The output folder: files made new through the folder's descriptor, no link followed, and only
// what a run made taken away again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/output_folder.h"
#include "tests/support/file_text.h"

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

struct Scratch {
  std::string base;
  Scratch() {
    char dir_template[] = "/tmp/glimmer_out_XXXXXX";
    base = mkdtemp(dir_template);
    std::ofstream(base + "/victim") << "the user's";
    mkdir((base + "/elsewhere").c_str(), 0777);
  }
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(base, error);
  }
};

}  // namespace

// Whatever stands at a name, a new file is not made there: a file, a link to a file, a link to
// nothing (which a plain open would create the target of), a folder.
TEST(OutputFolder, MakesAFileOnlyWhereNothingIs) {
  Scratch scratch;
  OutputFolder folder;
  ASSERT_TRUE(open_output_folder(folder, scratch.base + "/out/deeper", true));
  const std::string dir = scratch.base + "/out/deeper";
  std::ofstream(dir + "/file") << "someone else's";
  ASSERT_EQ(symlink((scratch.base + "/victim").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink((scratch.base + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0777), 0);
  for (const char* name : {"file", "link", "dangling", "folder"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(make_output_file(folder, name), -1);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(file_text(scratch.base + "/victim"), "the user's");
  EXPECT_FALSE(exists(scratch.base + "/nowhere"));
  EXPECT_TRUE(folder.made_files.empty());
  FILE* made = make_output_stream(folder, "new");
  ASSERT_NE(made, nullptr);
  std::fputs("ours", made);
  std::fclose(made);
  EXPECT_EQ(file_text(dir + "/new"), "ours");
  // What it made goes, the folders it made on the way too; what others put there stays, and so
  // does the folder that holds it.
  remove_made_outputs(folder);
  EXPECT_FALSE(exists(dir + "/new"));
  EXPECT_EQ(file_text(dir + "/file"), "someone else's");
  EXPECT_TRUE(exists(dir + "/link"));
  EXPECT_TRUE(exists(dir));
}

// A folder that is a link is not opened as an output folder or a subfolder; a subfolder the run
// made goes again, one that was there stays.
TEST(OutputFolder, OpensNoFolderThroughALink) {
  Scratch scratch;
  const std::string out = scratch.base + "/out";
  ASSERT_EQ(symlink((scratch.base + "/elsewhere").c_str(), out.c_str()), 0);
  OutputFolder folder;
  errno = 0;
  EXPECT_FALSE(open_output_folder(folder, out, true));
  EXPECT_EQ(errno, ELOOP);
  ASSERT_TRUE(open_output_folder(folder, scratch.base, false));
  OutputFolder sub;
  errno = 0;
  EXPECT_FALSE(open_output_subfolder(folder, "out", sub, true));
  EXPECT_EQ(errno, ELOOP);
  ASSERT_TRUE(open_output_subfolder(folder, "elsewhere", sub, true));  // there before: not made
  ASSERT_TRUE(open_output_subfolder(folder, "made", sub, true));
  remove_made_outputs(folder);
  EXPECT_FALSE(exists(scratch.base + "/made"));
  EXPECT_TRUE(exists(scratch.base + "/elsewhere"));
  EXPECT_TRUE(exists(scratch.base + "/victim"));
}

// A temporary output replaces its final name only when kept, and a link of that name is what is
// replaced, not the file it points at; one that is dropped leaves nothing.
TEST(OutputFolder, ATemporaryReplacesALinkItselfAndADroppedOneLeavesNothing) {
  Scratch scratch;
  const std::string final_path = scratch.base + "/video.mp4";
  ASSERT_EQ(symlink((scratch.base + "/victim").c_str(), final_path.c_str()), 0);
  OutputFolder folder;
  ASSERT_TRUE(open_parent_folder(folder, final_path));
  EXPECT_EQ(file_name_part(final_path), "video.mp4");
  TemporaryOutput dropped;
  ASSERT_TRUE(make_temporary_output(folder, "video.mp4", dropped));
  const std::string dropped_path = scratch.base + "/" + dropped.name;
  EXPECT_EQ(dropped.name.rfind("video.mp4.part", 0), 0u);
  EXPECT_TRUE(exists(dropped_path));
  drop_temporary_output(dropped);
  EXPECT_FALSE(exists(dropped_path));
  TemporaryOutput kept;
  ASSERT_TRUE(make_temporary_output(folder, "video.mp4", kept));
  ASSERT_EQ(write(kept.fd, "new", 3), 3);
  ASSERT_TRUE(keep_temporary_output(kept, "video.mp4"));
  EXPECT_EQ(file_text(final_path), "new");
  struct stat info {};
  ASSERT_EQ(lstat(final_path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(file_text(scratch.base + "/victim"), "the user's");
}
