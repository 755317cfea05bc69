// Any bytes as a program image and a flic for the packer. The first two bytes say how many of
// the rest are the image; the remainder is the flic. Whatever the packer accepts must come out
// as exactly the two inputs one after the other, with only the slot's value and the flic's size
// field changed, and those to the values a player reads back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flic/animation_slot.h"
#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_layout.h"
#include "tools/pack/pack_executable.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_pack: %s\n", what);
  std::abort();
}

// True when `a` and `b` agree everywhere except the 4 bytes at `skip`.
bool same_but(const uint8_t* a, const uint8_t* b, size_t size, size_t skip) {
  for (size_t i = 0; i < size; ++i) {
    if ((i < skip || i >= skip + 4) && a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t rest = size - 2;
  const size_t image_size = static_cast<size_t>(data[0] | data[1] << 8) % (rest + 1);
  const std::vector<uint8_t> image(data + 2, data + 2 + image_size);
  const std::vector<uint8_t> flic(data + 2 + image_size, data + size);

  std::vector<uint8_t> out;
  PackReport report;
  const ResultCode result = pack_bytes(image, flic, out, report);
  if (status_row(result) == nullptr) fail("a result without a row of the status table");
  if (result < 0) {
    if (!out.empty()) fail("a refused pack left output behind");
    return 0;
  }

  if (out.size() != image.size() + flic.size()) fail("the output is not image and flic");
  if (report.image_bytes != image.size() || report.flic_bytes != flic.size()) {
    fail("the report's sizes are not the inputs'");
  }
  const size_t slot = report.slot_offset;
  if (slot < ANIMATION_OFFSET_MARKER_BYTES || slot + 4 > image.size()) {
    fail("the slot lies outside the image");
  }
  if (std::memcmp(out.data() + slot - ANIMATION_OFFSET_MARKER_BYTES, animation_offset_marker(),
                  ANIMATION_OFFSET_MARKER_BYTES) != 0) {
    fail("the patched bytes do not follow a marker");
  }
  if (load_u32(out.data() + slot) != image.size()) fail("the slot does not hold the image's size");
  if (!same_but(out.data(), image.data(), image.size(), slot)) {
    fail("image bytes other than the slot changed");
  }
  const uint8_t* packed_flic = out.data() + image.size();
  if (load_u32(packed_flic + HEADER_SIZE_AT) != flic.size()) {
    fail("the flic's size field is not its size");
  }
  if (!same_but(packed_flic, flic.data(), flic.size(), HEADER_SIZE_AT)) {
    fail("flic bytes other than its size field changed");
  }
  const bool size_was_right = load_u32(flic.data() + HEADER_SIZE_AT) == flic.size();
  if ((result == PACK_SIZE_FIXED) == size_was_right) fail("a size fix reported wrongly");
  if (result == PACK_SIZE_FIXED && report.old_size_field != load_u32(flic.data() + HEADER_SIZE_AT)) {
    fail("the corrected size field is reported wrongly");
  }
  return 0;
}
