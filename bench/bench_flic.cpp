#include "bench/bench_flic.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "flic/flic_file.h"
#include "tools/encoder/flic_encoder.h"

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Two minutes of intro at 320 x 200 would take long to encode; 150 frames of a drifting plasma
// with a scrolling bar, a palette that cycles every few frames and a few held pictures have
// the same mix of chunks in less.
std::vector<FlicFrame> generated_frames() {
  std::vector<FlicFrame> frames;
  for (int f = 0; f < 150; ++f) {
    FlicFrame frame{320, 200, std::vector<uint8_t>(768), std::vector<uint8_t>(320 * 200)};
    const int shift = f / 5;
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = &frame.palette[3 * static_cast<size_t>(i)];
      entry[0] = static_cast<uint8_t>((i + shift) % 64);
      entry[1] = static_cast<uint8_t>((i / 4 + 2 * shift) % 64);
      entry[2] = static_cast<uint8_t>(63 - (i + shift) % 64);
    }
    const int t = f % 10 < 7 ? f : f - f % 10 + 6;  // three held pictures in every ten
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const double v = std::sin(x / 17.0 + t / 9.0) + std::sin(y / 11.0 - t / 13.0) +
                         std::sin((x + y) / 23.0 + t / 7.0);
        uint8_t p = static_cast<uint8_t>(static_cast<int>((v + 3.0) * 40.0) & 0xFF);
        if (y >= 90 && y < 110 && (x + 4 * t) % 64 < 32) p = 255;
        frame.pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = p;
      }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// A bare flic starts at 0; a program file carries its offset in its slot.
bool take_flic_out_of(std::vector<uint8_t>& bytes) {
  FlicReader reader{};
  uint32_t offset = 0;
  sniff_flic(bytes.data(), bytes.size(), reader, &offset);
  bytes.erase(bytes.begin(), bytes.begin() + offset);
  return true;
}

}  // namespace

bool load_bench_flic(const std::string& path, BenchFlic& flic) {
  if (!path.empty()) {
    flic.origin = path;
    if (!read_file(path, flic.bytes) || !take_flic_out_of(flic.bytes)) {
      std::fprintf(stderr, "flic_bench: cannot read %s\n", path.c_str());
      return false;
    }
    return true;
  }
#ifdef GLIMMER_INTRO_FLI
  if (read_file(GLIMMER_INTRO_FLI, flic.bytes)) {
    flic.origin = GLIMMER_INTRO_FLI;
    return true;
  }
#endif
  flic.origin = "generated (150 frames of 320x200 plasma)";
  return encode_flic(generated_frames(), FlicKind::FLI, 7, flic.bytes) >= 0;
}
