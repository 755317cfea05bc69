// Writes the flics that bench/compare.sh times, with the project's own encoder, so that every
// kind of frame the player meets is measured on a file anyone can make again:
//
//   small_delta.fli  384 frames 320x200: a still backdrop with a ball and a bar moving over it,
//                    so most frames are a few short DELTA_FLI lines
//   delta.flc        120 frames 320x200 FLC: a plasma window that changes every frame, a palette
//                    that turns every frame (COLOR_256, DELTA_FLC)
//   short_runs.fli   1,200 frames 320x200: every frame new, each row cut into short runs of one
//                    colour, about 3,650 runs a frame
//
//   make_bench_flics OUTDIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/output_file.h"

namespace {

constexpr int16_t WIDTH = 320;
constexpr int16_t HEIGHT = 200;
constexpr size_t PIXELS = static_cast<size_t>(WIDTH) * HEIGHT;

// A small fixed generator, so the files are the same on every machine.
struct Lcg {
  uint32_t state;
};
uint32_t next_random(Lcg& lcg) {
  lcg.state = lcg.state * 1664525u + 1013904223u;
  return lcg.state >> 8;
}

FlicFrame blank_frame() {
  return FlicFrame{WIDTH, HEIGHT, std::vector<uint8_t>(768), std::vector<uint8_t>(PIXELS)};
}

void grey_ramp(std::vector<uint8_t>& palette) {
  for (size_t i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i / 4);
    palette[3 * i + 1] = static_cast<uint8_t>((i * 3 / 8) % 64);
    palette[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
}

std::vector<FlicFrame> small_delta_frames() {
  std::vector<uint8_t> backdrop(PIXELS);
  for (size_t y = 0; y < HEIGHT; ++y) {
    for (size_t x = 0; x < WIDTH; ++x) backdrop[y * WIDTH + x] = static_cast<uint8_t>((x / 8 + y / 8) % 64 + 32);
  }
  std::vector<FlicFrame> frames;
  int ball_x = 20;
  int ball_y = 30;
  int dx = 3;
  int dy = 2;
  for (int f = 0; f < 384; ++f) {
    FlicFrame frame = blank_frame();
    grey_ramp(frame.palette);
    frame.pixels = backdrop;
    for (int y = -10; y <= 10; ++y) {
      for (int x = -10; x <= 10; ++x) {
        if (x * x + y * y <= 100) frame.pixels[static_cast<size_t>((ball_y + y) * WIDTH + ball_x + x)] = 250;
      }
    }
    const int bar = f % (WIDTH - 40);
    for (int y = 180; y < 186; ++y) {
      for (int x = bar; x < bar + 40; ++x) frame.pixels[static_cast<size_t>(y * WIDTH + x)] = 200;
    }
    ball_x += dx;
    ball_y += dy;
    if (ball_x < 12 || ball_x > WIDTH - 12) dx = -dx;
    if (ball_y < 12 || ball_y > 170) dy = -dy;
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::vector<FlicFrame> delta_flc_frames() {
  std::vector<FlicFrame> frames;
  for (int f = 0; f < 120; ++f) {
    FlicFrame frame = blank_frame();
    for (size_t i = 0; i < 256; ++i) {
      const size_t turned = (i + static_cast<size_t>(f)) % 256;
      frame.palette[3 * i] = static_cast<uint8_t>(turned / 4);
      frame.palette[3 * i + 1] = static_cast<uint8_t>((turned * 5 / 8) % 64);
      frame.palette[3 * i + 2] = static_cast<uint8_t>(63 - turned / 4);
    }
    for (size_t y = 0; y < HEIGHT; ++y) {
      for (size_t x = 0; x < WIDTH; ++x) frame.pixels[y * WIDTH + x] = static_cast<uint8_t>((x ^ y) & 0x3F);
    }
    for (int y = 40; y < 160; ++y) {
      for (int x = 80; x < 240; ++x) {
        const double v = std::sin(x / 13.0 + f / 5.0) + std::sin(y / 9.0 - f / 7.0);
        frame.pixels[static_cast<size_t>(y * WIDTH + x)] = static_cast<uint8_t>(static_cast<int>((v + 2.0) * 24.0) + 64);
      }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Each row cut into runs of one colour, 2 to 35 pixels long, each unlike the one before, drawn
// anew for every frame.
std::vector<FlicFrame> short_run_frames(uint64_t& runs) {
  std::vector<FlicFrame> frames;
  Lcg lcg{12345};
  runs = 0;
  for (int f = 0; f < 1200; ++f) {
    FlicFrame frame = blank_frame();
    grey_ramp(frame.palette);
    for (size_t y = 0; y < HEIGHT; ++y) {
      uint8_t* row = &frame.pixels[y * WIDTH];
      uint8_t colour = 0;
      size_t x = 0;
      while (x < WIDTH) {
        colour = static_cast<uint8_t>(colour + 1 + next_random(lcg) % 255);
        for (size_t n = 2 + next_random(lcg) % 34; n > 0 && x < WIDTH; --n) row[x++] = colour;
        ++runs;
      }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

bool write_flic(const std::string& path, const std::vector<FlicFrame>& frames, FlicKind kind,
                uint32_t speed) {
  std::vector<uint8_t> bytes;
  FlicEncoderStats stats{};
  if (encode_flic(frames, kind, speed, bytes, &stats) < 0) {
    std::fprintf(stderr, "make_bench_flics: %s: cannot encode\n", path.c_str());
    return false;
  }
  const ResultCode written = write_file_replacing(path, bytes);
  if (written < 0) {
    std::fprintf(stderr, "make_bench_flics: %s: %s\n", path.c_str(), status_text(written));
    return false;
  }
  std::printf("%s: %zu frames, %zu bytes, %u empty records\n", path.c_str(), frames.size(),
              bytes.size(), stats.empty_records);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_flics OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  uint64_t runs = 0;
  const std::vector<FlicFrame> short_runs = short_run_frames(runs);
  std::printf("short_runs.fli: %.0f runs a frame\n", static_cast<double>(runs) / 1200.0);
  const bool written = write_flic(dir + "/small_delta.fli", small_delta_frames(), FlicKind::FLI, 5) &&
                       write_flic(dir + "/delta.flc", delta_flc_frames(), FlicKind::FLC, 70) &&
                       write_flic(dir + "/short_runs.fli", short_runs, FlicKind::FLI, 1);
  return written ? 0 : 1;
}
