// PNG pictures as frames: indexed ones keep indices and palette, true-colour ones get stable
// palette entries, and the failures are told apart.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/encoder/png_picture.h"

namespace {

struct PngLayout {
  int width;
  int height;
  int color_type;  // PNG_COLOR_TYPE_PALETTE, _RGB or _RGBA
  std::vector<uint8_t> samples;  // rows of pixels, as the colour type lays them out
  std::vector<png_color> palette;
};

std::string temp_png(const char* tag) {
  return "/tmp/glimmer_png_" + std::to_string(::getpid()) + "_" + tag + ".png";
}

void write_png(const std::string& path, const PngLayout& layout) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), 8,
               layout.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  png_write_info(png, info);
  size_t row = layout.samples.size() / static_cast<size_t>(layout.height);
  for (int y = 0; y < layout.height; ++y) {
    png_write_row(png, layout.samples.data() + static_cast<size_t>(y) * row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Writes the layout as a PNG file, reads it back with the encoder's reader and removes the file.
void read_back(const PngLayout& layout, const char* tag, PngPicture& picture) {
  const std::string path = temp_png(tag);
  write_png(path, layout);
  std::string error;
  ASSERT_EQ(read_png_picture(path, picture, error), 0) << error;
  std::remove(path.c_str());
}

TEST(PngPicture, IndexedKeepsIndicesAndPalette) {
  PngLayout layout{3, 2, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 2, 1, 0}, {{255, 0, 0}, {0, 128, 0}, {4, 8, 252}}};
  PngPicture picture;
  ASSERT_NO_FATAL_FAILURE(read_back(layout, "indexed", picture));
  ColourAssignment colours;
  FlicFrame frame;
  ASSERT_EQ(picture_to_frame(picture, colours, frame), 0);
  EXPECT_EQ(frame.width, 3);
  EXPECT_EQ(frame.height, 2);
  EXPECT_EQ(frame.pixels, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
  std::vector<uint8_t> first(frame.palette.begin(), frame.palette.begin() + 9);
  EXPECT_EQ(first, (std::vector<uint8_t>{63, 0, 0, 0, 32, 0, 1, 2, 63}));
  EXPECT_EQ(frame.palette[9], 0);
}

TEST(PngPicture, TrueColourEntriesStayPutAcrossFrames) {
  // Frame 1: red, green. Frame 2: green, blue (red dropped, blue new). Alpha is ignored.
  PngLayout one{2, 1, PNG_COLOR_TYPE_RGBA, {255, 0, 0, 10, 0, 255, 0, 255}, {}};
  PngLayout two{2, 1, PNG_COLOR_TYPE_RGB, {0, 0, 255, 0, 255, 0}, {}};
  std::string a = temp_png("rgb1");
  std::string b = temp_png("rgb2");
  write_png(a, one);
  write_png(b, two);
  PngPicture picture;
  std::string error;
  ColourAssignment colours;
  FlicFrame f1;
  FlicFrame f2;
  ASSERT_EQ(read_png_picture(a, picture, error), 0) << error;
  ASSERT_EQ(picture_to_frame(picture, colours, f1), 0);
  ASSERT_EQ(read_png_picture(b, picture, error), 0) << error;
  ASSERT_EQ(picture_to_frame(picture, colours, f2), 0);
  std::remove(a.c_str());
  std::remove(b.c_str());
  EXPECT_EQ(f1.pixels, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(f2.pixels, (std::vector<uint8_t>{0, 1}));  // blue took red's free entry 0
  EXPECT_EQ(std::vector<uint8_t>(f2.palette.begin(), f2.palette.begin() + 6),
            (std::vector<uint8_t>{0, 0, 63, 0, 63, 0}));
}

TEST(PngPicture, MoreThan256ColoursIsRefused) {
  PngLayout layout{300, 1, PNG_COLOR_TYPE_RGB, {}, {}};
  for (int x = 0; x < 300; ++x) {
    layout.samples.push_back(static_cast<uint8_t>((x % 64) * 4));
    layout.samples.push_back(static_cast<uint8_t>((x / 64) * 4));
    layout.samples.push_back(0);
  }
  PngPicture picture;
  ASSERT_NO_FATAL_FAILURE(read_back(layout, "many", picture));
  ColourAssignment colours;
  FlicFrame frame;
  EXPECT_EQ(picture_to_frame(picture, colours, frame), PNG_TOO_MANY_COLOURS);
}

TEST(PngPicture, ColoursEqualInSixBitsCountOnce) {
  PngLayout layout{2, 1, PNG_COLOR_TYPE_RGB, {200, 8, 0, 203, 11, 3}, {}};
  PngPicture picture;
  ASSERT_NO_FATAL_FAILURE(read_back(layout, "same6", picture));
  ColourAssignment colours;
  FlicFrame frame;
  ASSERT_EQ(picture_to_frame(picture, colours, frame), 0);
  EXPECT_EQ(frame.pixels[0], frame.pixels[1]);
}

TEST(PngPicture, UnreadableFilesAreRefusedWithAReason) {
  std::string not_png = temp_png("text");
  std::FILE* f = std::fopen(not_png.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("just some text, not a picture", f);
  std::fclose(f);
  PngPicture picture;
  std::string error;
  EXPECT_EQ(read_png_picture(not_png, picture, error), PNG_UNREADABLE);
  EXPECT_EQ(error, "not a PNG file");
  std::remove(not_png.c_str());
  // A picture cut off in the middle of its data.
  PngLayout layout{64, 64, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(64 * 64 * 3, 0), {}};
  for (size_t i = 0; i < layout.samples.size(); ++i) layout.samples[i] = static_cast<uint8_t>(i * 131);
  std::string cut = temp_png("cut");
  write_png(cut, layout);
  ASSERT_EQ(::truncate(cut.c_str(), 600), 0);
  EXPECT_EQ(read_png_picture(cut, picture, error), PNG_UNREADABLE);
  EXPECT_FALSE(error.empty());
  std::remove(cut.c_str());
  EXPECT_EQ(read_png_picture("/nonexistent/x.png", picture, error), PNG_UNREADABLE);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// A PNG whose header says WIDTHxHEIGHT but whose data holds the one pixel of a 1x1 picture: the
// header is rewritten and its checksum made right again, so only the size is wrong.
void write_png_claiming(const std::string& path, uint32_t width, uint32_t height) {
  write_png(path, PngLayout{1, 1, PNG_COLOR_TYPE_RGB, {10, 20, 30}, {}});
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 33u);
  // Signature (8), IHDR length and type (8), width and height (8 of the 13 data bytes), CRC.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put32(16, width);
  put32(20, height);
  put32(29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// What a header says must fit in what the file can hold: a tiny file that claims a huge picture is
// refused with the sizes before any of it is allocated (32767x32767 in RGB would be 3 GiB).
TEST(PngPicture, AHeaderBiggerThanItsFileIsRefusedBeforeAllocating) {
  const struct {
    uint32_t width, height;
  } claims[] = {{32767, 32767}, {4096, 4096}, {1, 32767}};
  for (const auto& claim : claims) {
    SCOPED_TRACE(std::to_string(claim.width) + "x" + std::to_string(claim.height));
    const std::string path = temp_png("claims");
    ASSERT_NO_FATAL_FAILURE(write_png_claiming(path, claim.width, claim.height));
    struct stat about {};
    ASSERT_EQ(::stat(path.c_str(), &about), 0);
    PngPicture picture;
    std::string error;
    EXPECT_EQ(read_png_picture(path, picture, error), PNG_UNREADABLE);
    EXPECT_EQ(error, "a " + std::to_string(claim.width) + "x" + std::to_string(claim.height) +
                         " picture cannot be held in a file of " + std::to_string(about.st_size) + " bytes");
    EXPECT_TRUE(picture.rgb.empty());
    std::remove(path.c_str());
  }
  // The densest picture there is, all one colour, is still well within what its file can hold.
  PngLayout plain{1024, 1024, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(1024 * 1024 * 3, 0), {}};
  PngPicture picture;
  ASSERT_NO_FATAL_FAILURE(read_back(plain, "plain", picture));
  EXPECT_EQ(picture.width, 1024);
}

// A folder or a FIFO is no picture; the FIFO must not block the open.
TEST(PngPicture, OnlyARegularFileIsRead) {
  const std::string fifo = temp_png("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PngPicture picture;
  std::string error;
  EXPECT_EQ(read_png_picture(fifo, picture, error), PNG_UNREADABLE);
  EXPECT_EQ(error, "cannot open: not a regular file");
  std::remove(fifo.c_str());
  EXPECT_EQ(read_png_picture("/tmp", picture, error), PNG_UNREADABLE);
  EXPECT_EQ(error, "cannot open: Is a directory");
}

}  // namespace
