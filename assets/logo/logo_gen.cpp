// Build step: turns the logo screen (an 80x25 .BIN file as ANSI-art editors save it) into the
// built-in LOGO_SCREEN array.
//   glimmer_logo_gen <logo.bin> <out.cpp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/array_source.h"
#include "assets/logo_screen.h"

namespace {

constexpr const char* TOOL = "glimmer_logo_gen";
constexpr size_t SAUCE_RECORD_BYTES = 128;
constexpr char SAUCE_ID[] = "SAUCE00";

bool read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return false;
  uint8_t piece[4096];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) {
    bytes->insert(bytes->end(), piece, piece + got);
  }
  const bool read_ok = std::ferror(in) == 0;
  std::fclose(in);
  return read_ok;
}

// Editors may append a SAUCE description record behind the screen; it is not part of the picture.
bool ends_with_sauce(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < LOGO_SCREEN_BYTES + SAUCE_RECORD_BYTES) return false;
  const uint8_t* record = bytes.data() + bytes.size() - SAUCE_RECORD_BYTES;
  return std::memcmp(record, SAUCE_ID, sizeof SAUCE_ID - 1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <logo.bin> <out.cpp>\n", TOOL);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole_file(argv[1], &bytes)) {
    std::fprintf(stderr, "%s: error: cannot read %s\n", TOOL, argv[1]);
    return 1;
  }
  if (bytes.size() != LOGO_SCREEN_BYTES && !ends_with_sauce(bytes)) {
    std::fprintf(stderr, "%s: error: %s holds %zu bytes; an 80x25 screen is %zu\n", TOOL, argv[1],
                 bytes.size(), LOGO_SCREEN_BYTES);
    return 1;
  }
  if (write_array_source(argv[2], "assets/logo_screen.h", "LOGO_SCREEN", argv[1], bytes.data(),
                         LOGO_SCREEN_BYTES) < 0) {
    std::fprintf(stderr, "%s: error: cannot write %s\n", TOOL, argv[2]);
    return 1;
  }
  return 0;
}
