// Any bytes as a PNG picture for the encoder, read from memory as `flictool encode` reads a PNG
// input once it has the file's bytes, and made into a frame twice (the second time with the colours of the first still assigned). Each whole
// chunk gets its checksum put right first: libpng refuses a chunk whose CRC is wrong, and without
// this nearly every mutation would stop there. What the reader accepts must be a picture of the
// size it says, and the frame must show exactly its colours.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/encoder/png_picture.h"

namespace {

constexpr size_t SIGNATURE_BYTES = 8;

uint32_t big_endian_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void fix_checksums(std::vector<uint8_t>& png) {
  size_t at = SIGNATURE_BYTES;
  while (at + 12 <= png.size()) {
    const uint32_t length = big_endian_at(png.data() + at);
    if (length > png.size() - at - 12) return;
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length) + 4);
    uint8_t* field = png.data() + at + 8 + length;
    for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_png: %s\n", what);
  std::abort();
}

void check_frame(const PngPicture& picture, const FlicFrame& frame) {
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (frame.width != picture.width || frame.height != picture.height) fail("the frame's size");
  if (frame.pixels.size() != pixels || frame.palette.size() != 768) fail("the frame's buffers");
  for (uint8_t v : frame.palette) {
    if (v > 63) fail("a palette component past 63");
  }
  if (picture.indexed) return;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* entry = frame.palette.data() + frame.pixels[i] * 3u;
    for (size_t k = 0; k < 3; ++k) {
      if (entry[k] != picture.rgb[i * 3 + k] >> 2) fail("a pixel shown in another colour");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(data, data + size);
  fix_checksums(png);
  PngPicture picture;
  std::string error;
  if (read_png_memory(png.data(), png.size(), picture, error) != 0) {
    if (error.empty()) fail("a refused picture without a reason");
    return 0;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > 32767 || picture.height > 32767) {
    fail("a picture of a size no frame can have");
  }
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (picture.indexed ? picture.indices.size() != pixels || picture.palette.size() != 768
                      : picture.rgb.size() != pixels * 3) {
    fail("the picture's buffers do not match its size");
  }

  ColourAssignment colours;
  for (int round = 0; round < 2; ++round) {
    FlicFrame frame;
    const ResultCode made = picture_to_frame(picture, colours, frame);
    if (made == PNG_TOO_MANY_COLOURS && !picture.indexed) return 0;
    if (made != 0) fail("a picture that was read could not be made a frame");
    check_frame(picture, frame);
  }
  return 0;
}
