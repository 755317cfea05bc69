// Encoder output played by the project's own chunk decoders onto a memory surface, with the
// palette read back from the virtual PC's DAC: each frame must come back exactly.
#include <gtest/gtest.h>


#include "devices/display.h"
#include "flic/chunks.h"
#include "flic/placement.h"
#include "flic/frame_records.h"
#include "flic/read_position.h"
#include "tests/encoder/model_player.h"
#include "tests/encoder/test_frames.h"
#include "tests/support/machine_fixture.h"
#include "tools/encoder/flic_encoder.h"

namespace {

// Encodes a fixed series of frames, decodes the resulting bytes record by record, and compares the
// picture and palette after each record with the frame that went in. The decoder draws into one
// pixel buffer and sets the DAC of a scoped test machine; both carry over from record to record,
// so a snapshot of each is taken after every one. The encoded animation holds one record more than
// the input, which must bring back the first frame.
struct PlayerRun {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::vector<uint8_t>> palettes;
};

PlayerRun play_through_decoder(const std::vector<uint8_t>& bytes, int width, int height) {
  ScopedTestMachine machine;
  ParsedFlic flic;
  std::string why;
  // ASSERT macros need a void function, so a failed parse is only recorded here and the loop still
  // runs over whatever records were filled in.
  EXPECT_TRUE(parse_flic(bytes, flic, why)) << why;
  const FlicPlacement placement{static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The surface draws straight into this vector's storage, so the vector must not be resized while
  // records play.
  DisplaySurface surface =
      memory_surface(pixels.data(), static_cast<int16_t>(width), static_cast<int16_t>(height));
  PlayerRun run;
  for (const ParsedRecord& record : flic.records) {
    FrameHeader header = decode_frame_header(bytes.data() + record.at);
    // The record's size counts its header, so the body starts after the header and is shorter by
    // the same amount.
    ReadPosition body = read_position(bytes.data() + record.at + FRAME_HEADER_BYTES,
                                      record.size - FRAME_HEADER_BYTES);
    decode_frame_chunks(placement, header, body, surface);
    run.pictures.push_back(pixels);
    // 256 entries of three bytes, copied because the machine goes away on return.
    run.palettes.emplace_back(machine->dac.rgb, machine->dac.rgb + 768);
  }
  return run;
}

struct Case {
  const char* name;
  int width;
  int height;
  FlicKind kind;
};

// Frames that between them need every chunk kind of their flic kind.
std::vector<FlicFrame> every_kind_of_change(int width, int height) {
  // Seeded from the size, 2440 for 320x200, so a failing case repeats exactly.
  std::mt19937 rng(static_cast<uint32_t>(width * 7 + height));
  std::vector<FlicFrame> frames;
  FlicFrame f = solid_frame(width, height, 0);
  frames.push_back(f);                       // BLACK
  scatter(f, rng, 9, 256);
  frames.push_back(f);                       // delta
  frames.push_back(f);                       // held
  // Each row is one colour; the cast wraps, so row 86 gets 258 - 256 = 2.
  for (int y = 0; y < height; ++y) bar(f, 0, y, width, 1, static_cast<uint8_t>(y * 3));
  frames.push_back(f);                       // BYTE_RUN
  noise(f, rng);
  frames.push_back(f);                       // LITERAL (FLC) or BYTE_RUN
  set_entry(f, 17, 1, 2, 3);
  set_entry(f, 255, 63, 0, 63);
  frames.push_back(f);                       // colours only
  for (int x = 0; x < width; x += 2) pixel(f, x, height / 2) = static_cast<uint8_t>(x);
  pixel(f, width - 1, height - 1) = 77;      // last column: the FLC opcode on odd widths
  frames.push_back(f);
  // Only the pixels are cleared: entries 17 and 255 keep their new colours.
  std::fill(f.pixels.begin(), f.pixels.end(), 0);
  frames.push_back(f);                       // BLACK again
  return frames;
}

class ThroughPlayer : public ::testing::TestWithParam<Case> {};

TEST_P(ThroughPlayer, FramesAndPalettesComeBack) {
  const Case& c = GetParam();
  std::vector<FlicFrame> frames = every_kind_of_change(c.width, c.height);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(encode_flic(frames, c.kind, 5, bytes), 0);
  PlayerRun run = play_through_decoder(bytes, c.width, c.height);
  // Eight frames give nine pictures; checking this first keeps the indexing and back() below in
  // range.
  ASSERT_EQ(run.pictures.size(), frames.size() + 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(run.pictures[i], frames[i].pixels) << "frame " << i + 1;
    ASSERT_EQ(run.palettes[i], frames[i].palette) << "frame " << i + 1;
  }
  EXPECT_EQ(run.pictures.back(), frames.front().pixels);
  EXPECT_EQ(run.palettes.back(), frames.front().palette);
}

// Odd widths leave a last pixel outside the FLC delta's 16-bit pairs, and width 1 has no pair at
// all.
const Case CASES[] = {
    {"fli_screen", 320, 200, FlicKind::FLI}, {"flc_screen", 320, 200, FlicKind::FLC},
    {"fli_odd", 37, 11, FlicKind::FLI},      {"flc_odd", 37, 11, FlicKind::FLC},
    {"flc_one_wide", 1, 6, FlicKind::FLC},   {"fli_vga_hi", 640, 480, FlicKind::FLI},
    {"flc_vga_hi", 640, 480, FlicKind::FLC}, {"flc_odd_wide", 801, 5, FlicKind::FLC},
};

INSTANTIATE_TEST_SUITE_P(Cases, ThroughPlayer, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
