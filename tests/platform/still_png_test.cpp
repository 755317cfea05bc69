// Stills as paletted PNGs: what a viewer decodes is the palette's colour of every index, the
// pixels' shape makes the whole picture 4:3, and the writer threads leave every file whole or
// say which one failed.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/png_write.h"
#include "frontends/still_writer.h"

namespace {

// Every field starts at a value no good decode gives, and ok turns true only as the very last
// step, so a ReadBack from a missing or broken file cannot pass for a decoded one.
struct ReadBack {
  bool ok = false;
  int colour_type = -1;
  int bit_depth = -1;
  int palette_size = -1;
  png_uint_32 per_x = 0;
  png_uint_32 per_y = 0;
  int unit = -1;
  std::vector<uint8_t> rgb;
};

ReadBack read_open_file(FILE* file) {
  ReadBack out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back to this point instead of returning to the call that met it.
  // A fresh ReadBack goes back then, so half-read values never reach a test.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return ReadBack{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.colour_type = png_get_color_type(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  if (png_get_PLTE(png, info, &colours, &out.palette_size) == 0) out.palette_size = 0;
  // Without a pHYs chunk this call leaves the three fields as they were, and the unit of -1 then
  // fails the caller's check.
  png_get_pHYs(png, info, &out.per_x, &out.per_y, &out.unit);
  // Colour type, depth and palette size are read before this, while they still describe the file.
  // The expansion must be asked for before png_read_update_info, so that rows arrive as three
  // bytes a pixel, which the size of rgb counts on.
  png_set_palette_to_rgb(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  out.rgb.resize(size_t(width) * height * 3);
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, &out.rgb[size_t(y) * width * 3], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.ok = true;
  return out;
}

ReadBack read_back(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return ReadBack{};
  ReadBack out = read_open_file(file);
  std::fclose(file);
  return out;
}

// The factor 7 is odd, so 256 neighbouring pixels within a run of 320 use each index once. The
// term i / 320 shifts each further run: with seed 3, pixel 0 is 3, pixel 1 is 10 and pixel 320 is
// 196.
std::vector<uint8_t> pattern(int width, int height, int seed) {
  std::vector<uint8_t> indices(size_t(width) * height);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 320 + seed) % 256);
  return indices;
}

// An entry's first byte is 15 times its number plus the seed, modulo 256, which differs for all
// 256 entries, so a wrong index always shows as a wrong colour. With seed 3, entry 1 is 18, 23,
// 28.
void ramp_palette(uint8_t* palette, int seed) {
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 5 + seed);
}

// A failed ASSERT returns from this helper only; the calling test runs on to its clean-up. The
// sizes are compared first because the loop indexes both buffers by pixel.
void expect_decodes_to(const ReadBack& back, const std::vector<uint8_t>& indices, const uint8_t* palette) {
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.rgb.size(), indices.size() * 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    ASSERT_EQ(0, std::memcmp(&back.rgb[i * 3], &palette[indices[i] * 3], 3)) << "pixel " << i;
  }
}

// A file that cannot be opened reads as empty, so a caller comparing two files must also check
// that one has content.
std::string read_file(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  std::fclose(file);
  return out;
}

// mkdtemp writes the finished name into the array, which is why it is not a string literal; an
// empty result means no folder was made.
std::string scratch_dir() {
  char dir[] = "/tmp/still_png_test_XXXXXX";
  return mkdtemp(dir) != nullptr ? dir : "";
}

}  // namespace

TEST(StillPng, PalettedWithTheShapeOfAFourByThreeMonitor) {
  struct Case {
    int width, height;
    png_uint_32 per_x, per_y;
  };
  // The densities are width * 3 to height * 4 in lowest terms: 960 to 800 is 6 to 5, 2160 to 1600
  // is 27 to 20, and 1920 to 1920 is 1 to 1.
  const Case cases[] = {{320, 200, 6, 5}, {720, 400, 27, 20}, {640, 480, 1, 1}};
  const std::string dir = scratch_dir();
  ASSERT_FALSE(dir.empty());
  // One writer a level for all the pictures: its stream goes from one picture to the next. At
  // level 0 the data outgrows the picture, and the writer's buffer grows with it.
  for (const int level : {1, 0}) {
    IndexedPngWriter writer{};
    ASSERT_TRUE(open_indexed_png_writer(writer, PngPacking{level, Z_DEFAULT_STRATEGY}));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at level " +
                   std::to_string(level));
      const std::string path = dir + "/still.png";
      std::remove(path.c_str());  // the writer makes each file new
      // Width and height serve as seeds, so indices or colours left over from the previous picture
      // would not match.
      const std::vector<uint8_t> indices = pattern(c.width, c.height, c.width);
      uint8_t palette[768];
      ramp_palette(palette, c.height);
      ASSERT_TRUE(write_indexed_png(writer, AT_FDCWD, path.c_str(), c.width, c.height, indices.data(), palette, 4, 3));
      const ReadBack back = read_back(path);
      ASSERT_TRUE(back.ok);
      EXPECT_EQ(back.colour_type, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(back.bit_depth, 8);
      EXPECT_EQ(back.palette_size, 256);
      EXPECT_EQ(back.per_x, c.per_x);
      EXPECT_EQ(back.per_y, c.per_y);
      // With an unknown unit the two densities give only the pixel's shape, not a physical size.
      EXPECT_EQ(back.unit, PNG_RESOLUTION_UNKNOWN);
      expect_decodes_to(back, indices, palette);
      std::remove(path.c_str());
    }
    close_indexed_png_writer(writer);
  }
  rmdir(dir.c_str());
}

// The same picture twice through one writer gives the same file; a file that cannot be made
// says why and leaves nothing, and the writer goes on.
TEST(StillPng, AWriterGivesTheSameBytesEachTimeAndSurvivesAFailure) {
  const std::string dir = scratch_dir();
  ASSERT_FALSE(dir.empty());
  IndexedPngWriter writer{};
  ASSERT_TRUE(open_indexed_png_writer(writer, PngPacking{1, Z_DEFAULT_STRATEGY}));
  const std::vector<uint8_t> indices = pattern(320, 200, 3);
  uint8_t palette[768];
  ramp_palette(palette, 3);
  const std::string first = dir + "/first.png", second = dir + "/second.png";
  const std::string lost = dir + "/no such folder/lost.png";
  ASSERT_TRUE(write_indexed_png(writer, AT_FDCWD, first.c_str(), 320, 200, indices.data(), palette, 4, 3));
  errno = 0;
  EXPECT_FALSE(write_indexed_png(writer, AT_FDCWD, lost.c_str(), 320, 200, indices.data(), palette, 4, 3));
  EXPECT_EQ(errno, ENOENT);
  // This names the file already written, and the comparison at the end also shows that the refused
  // call left it alone.
  EXPECT_FALSE(write_indexed_png(writer, AT_FDCWD, first.c_str(), 0, 200, indices.data(), palette, 4, 3));
  EXPECT_EQ(errno, EINVAL);
  ASSERT_TRUE(write_indexed_png(writer, AT_FDCWD, second.c_str(), 320, 200, indices.data(), palette, 4, 3));
  close_indexed_png_writer(writer);
  const std::string a = read_file(first), b = read_file(second);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_EQ(access(lost.c_str(), F_OK), -1);
  std::remove(first.c_str());
  std::remove(second.c_str());
  rmdir(dir.c_str());
}

TEST(StillPng, WriterThreadsWriteEveryJobAndNameTheOneThatFailed) {
  const std::string dir = scratch_dir();
  ASSERT_FALSE(dir.empty());
  StillWriter writer;
  ASSERT_TRUE(open_still_writer(writer, 3));
  constexpr int JOBS = 40;  // more than the queue holds, so the recorder waits on the way
  for (int i = 0; i < JOBS; ++i) {
    StillJob job = take_still_job(writer);
    job.dir_fd = AT_FDCWD;
    job.path = job.name = dir + "/" + std::to_string(i) + ".png";
    job.width = 320;
    job.height = 200;
    // The job's number seeds both picture and palette, so jobs mixed up between threads would
    // show: pixel 0 is 0, 5, 10 in job 0 and 16, 21, 26 in job 1.
    job.indices = pattern(320, 200, i);
    ramp_palette(job.palette, i);
    put_still_job(writer, std::move(job));
  }
  StillJob lost = take_still_job(writer);
  lost.dir_fd = AT_FDCWD;
  lost.path = lost.name = dir + "/no such folder/lost.png";
  lost.width = 320;
  lost.height = 200;
  lost.indices = pattern(320, 200, 0);
  ramp_palette(lost.palette, 0);
  put_still_job(writer, std::move(lost));
  // The failure, writer.made and the files are looked at only from here on, as jobs may still be
  // in the threads' hands before the close.
  const StillFailure failure = close_still_writer(writer);
  EXPECT_TRUE(failure.failed);
  EXPECT_EQ(failure.path, dir + "/no such folder/lost.png");
  EXPECT_EQ(failure.error, ENOENT);
  EXPECT_EQ(writer.made.size(), size_t{JOBS});  // the lost one is not counted as made
  for (int i = 0; i < JOBS; ++i) {
    const std::string path = dir + "/" + std::to_string(i) + ".png";
    uint8_t palette[768];
    ramp_palette(palette, i);
    // The expected picture is worked out again from its number, since the job's own buffer was
    // moved away.
    expect_decodes_to(read_back(path), pattern(320, 200, i), palette);
    std::remove(path.c_str());
  }
  rmdir(dir.c_str());
}

// No job is put in, so this also covers closing while the thread has had nothing to do.
TEST(StillPng, ClosingAWriterThatWroteEverythingSaysNothing) {
  StillWriter writer;
  ASSERT_TRUE(open_still_writer(writer, 1));
  EXPECT_FALSE(close_still_writer(writer).failed);
}
