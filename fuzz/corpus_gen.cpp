// Writes the seed corpora of both fuzz targets with the project's own encoder: a few small FLI
// and FLC animations whose frames make the encoder use every chunk kind it knows, as whole
// files for fuzz_flic_file, and each of their frame bodies with a placement prefix for
// fuzz_frame_body. Exits non-zero when a chunk kind that should be there is missing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flic/chunks.h"
#include "tools/encoder/flic_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Animation {
  const char* name;
  FlicKind kind;
  uint32_t speed;
  int16_t width;
  int16_t height;
};

// A palette that differs from entry to entry, shifted by `shift`.
Bytes palette(int shift) {
  Bytes p(768);
  for (int i = 0; i < 768; ++i)
    p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + shift) % 64);
  return p;
}

uint32_t next_random(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 24;
}

// Noise (coded as literal data), a few changed pixels (a delta), black (the black chunk),
// stripes (runs), a palette change alone, a held picture (an empty record), and a picture
// that changes on a few rows only.
std::vector<FlicFrame> frames_for(int16_t width, int16_t height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  FlicFrame noise{width, height, palette(0), Bytes(n)};
  uint32_t seed = 12345;
  for (uint8_t& p : noise.pixels) p = static_cast<uint8_t>(next_random(seed));
  FlicFrame touched = noise;
  for (size_t i = 0; i < n; i += 37)
    touched.pixels[i] = static_cast<uint8_t>(touched.pixels[i] + 1);
  FlicFrame black{width, height, palette(0), Bytes(n, 0)};
  FlicFrame stripes{width, height, palette(0), Bytes(n)};
  for (size_t i = 0; i < n; ++i)
    stripes.pixels[i] = static_cast<uint8_t>((i % static_cast<size_t>(width)) / 5 * 3);
  FlicFrame recoloured = stripes;
  recoloured.palette = palette(5);
  for (size_t e = 0; e < 10; ++e) recoloured.palette[e * 3] = 63;
  FlicFrame rows = recoloured;
  for (int16_t x = 0; x < width; ++x) {
    rows.pixels[static_cast<size_t>(x)] = 9;
    rows.pixels[n - static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint8_t>(x);
  }
  return {noise, touched, black, stripes, recoloured, recoloured, rows, noise};
}

uint32_t u32_at(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16_at(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void put_u16(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

bool write_file(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Each frame body behind the placement prefix that fuzz_frame_body reads: a 320 x 200
// surface and the flic centred on it, as the player places it.
bool write_frame_bodies(const std::string& dir, const char* name, const Bytes& flic, int16_t width,
                        int16_t height, uint32_t kinds[17]) {
  size_t at = u16_at(flic, 4) == 0xAF12 ? u32_at(flic, 80) : 128;
  for (int record = 0; at + 16 <= flic.size(); ++record) {
    const uint32_t size = u32_at(flic, at);
    const uint16_t chunks = u16_at(flic, at + 6);
    if (size < 16 || at + size > flic.size()) break;
    for (size_t c = at + 16; c + 6 <= at + size; c += u32_at(flic, c)) {
      const uint16_t type = u16_at(flic, c + 4);
      if (type < 17) ++kinds[type];
      if (u32_at(flic, c) < 6) break;
    }
    if (size > 16) {
      Bytes input;
      put_u16(input, 319);
      put_u16(input, 199);
      put_u16(input, width);
      put_u16(input, height);
      put_u16(input, (320 - width) / 2);
      put_u16(input, (200 - height) / 2);
      put_u16(input, chunks);
      input.insert(input.end(), flic.begin() + static_cast<long>(at + 16),
                   flic.begin() + static_cast<long>(at + size));
      if (!write_file(dir + "/" + name + "_frame" + std::to_string(record), input)) return false;
    }
    at += size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FLIC_FILE_DIR FRAME_BODY_DIR\n", argv[0]);
    return 2;
  }
  const Animation animations[] = {
      {"fli_40x25", FlicKind::FLI, 2, 40, 25},     {"flc_40x25", FlicKind::FLC, 30, 40, 25},
      {"fli_3x2", FlicKind::FLI, 0, 3, 2},         {"flc_5x3", FlicKind::FLC, 0, 5, 3},
      {"fli_330x204", FlicKind::FLI, 1, 330, 204}, {"flc_322x201", FlicKind::FLC, 14, 322, 201},
  };
  uint32_t kinds[17] = {};
  for (const Animation& a : animations) {
    Bytes flic;
    const ResultCode result = encode_flic(frames_for(a.width, a.height), a.kind, a.speed, flic);
    if (result < 0) {
      std::fprintf(stderr, "encoding %s failed: %s\n", a.name, status_text(result));
      return 1;
    }
    if (!write_file(std::string(argv[1]) + "/" + a.name, flic) ||
        !write_frame_bodies(argv[2], a.name, flic, a.width, a.height, kinds)) {
      std::fprintf(stderr, "cannot write the corpus of %s\n", a.name);
      return 1;
    }
  }
  const uint16_t wanted[] = {CHUNK_COLOR_256, CHUNK_DELTA_FLC, CHUNK_COLOR_64, CHUNK_DELTA_FLI,
                             CHUNK_BLACK,     CHUNK_BYTE_RUN,  CHUNK_LITERAL};
  int missing = 0;
  for (uint16_t type : wanted) {
    if (kinds[type] == 0) {
      std::fprintf(stderr, "the corpus has no %s chunk\n", chunk_type_name(type));
      ++missing;
    }
  }
  return missing == 0 ? 0 : 1;
}
