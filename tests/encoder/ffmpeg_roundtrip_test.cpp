// A second opinion on the files: ffmpeg's flic decoder, when the command is installed, must see
// the same indices and palette in every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/output_file.h"

namespace {

bool have_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

std::vector<FlicFrame> ffmpeg_frames(int width, int height, bool with_noise) {
  std::mt19937 rng(static_cast<uint32_t>(width + height));
  std::vector<FlicFrame> frames;
  FlicFrame f = solid_frame(width, height, 3);
  frames.push_back(f);
  for (int i = 0; i < 10; ++i) {
    scatter(f, rng, 20, 256);
    bar(f, i * 5 % width, i * 3 % height, 40, 2, static_cast<uint8_t>(i + 40));
    if (i % 3 == 0) set_entry(f, i * 20, static_cast<uint8_t>(i * 6), 63, 10);
    if (i == 5 && with_noise) noise(f, rng);
    if (i == 7) std::fill(f.pixels.begin(), f.pixels.end(), 0);
    frames.push_back(f);
  }
  return frames;
}

struct FfmpegCase {
  const char* name;
  FlicKind kind;
  int width;
  bool with_noise;     // a noise frame, which FLC codes as LITERAL
  bool last_column;    // whether the last column is compared
};

// ffmpeg 5.1 skips a LITERAL chunk unless the width is a multiple of 4, so the FLC case with a
// noise frame has such a width and the odd-width FLC case has none. It also passes over the
// DELTA_FLC last-pixel opcode, so the odd-width FLC case leaves the last column to the player's
// own decoders, which the round trips through them check.
const FfmpegCase FFMPEG_CASES[] = {
    {"fli_odd", FlicKind::FLI, 67, true, true},
    {"flc_odd", FlicKind::FLC, 67, false, false},
    {"flc_literal", FlicKind::FLC, 68, true, true},
};

class ThroughFfmpeg : public ::testing::TestWithParam<FfmpegCase> {};

TEST_P(ThroughFfmpeg, IndicesAndPaletteMatch) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const FfmpegCase& c = GetParam();
  const int width = c.width;
  const int height = 41;
  std::vector<FlicFrame> frames = ffmpeg_frames(width, height, c.with_noise);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(encode_flic(frames, c.kind, 4, bytes), 0);
  std::string base = "/tmp/glimmer_ffmpeg_" + std::to_string(::getpid()) + "_" + c.name +
                     (c.kind == FlicKind::FLI ? ".fli" : ".flc");
  ASSERT_EQ(write_file_replacing(base, bytes), 0);
  std::string raw = base + ".raw";
  std::string command = "ffmpeg -loglevel error -y -i " + base + " -f rawvideo -pix_fmt pal8 " + raw;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(read_whole_file(raw, decoded));
  std::remove(base.c_str());
  std::remove(raw.c_str());
  // pal8 frames: the indices, then 256 palette entries of four bytes (blue, green, red, alpha).
  size_t frame_bytes = static_cast<size_t>(width * height) + 1024;
  ASSERT_GE(decoded.size(), frames.size() * frame_bytes);
  for (size_t i = 0; i < frames.size(); ++i) {
    const uint8_t* at = decoded.data() + i * frame_bytes;
    for (size_t p = 0; p < frames[i].pixels.size(); ++p) {
      if (!c.last_column && static_cast<int>(p % static_cast<size_t>(width)) == width - 1) continue;
      ASSERT_EQ(at[p], frames[i].pixels[p]) << "frame " << i + 1 << " pixel " << p % width << ","
                                           << p / width;
    }
    const uint8_t* pal = at + width * height;
    for (int e = 0; e < 256; ++e) {
      uint8_t r = frames[i].palette[static_cast<size_t>(e) * 3];
      uint8_t g = frames[i].palette[static_cast<size_t>(e) * 3 + 1];
      uint8_t b = frames[i].palette[static_cast<size_t>(e) * 3 + 2];
      ASSERT_EQ(pal[e * 4 + 2] >> 2, r) << "frame " << i + 1 << " entry " << e;
      ASSERT_EQ(pal[e * 4 + 1] >> 2, g) << "frame " << i + 1 << " entry " << e;
      ASSERT_EQ(pal[e * 4] >> 2, b) << "frame " << i + 1 << " entry " << e;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThroughFfmpeg, ::testing::ValuesIn(FFMPEG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
