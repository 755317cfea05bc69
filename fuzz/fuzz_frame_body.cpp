// Any frame body decoded onto a memory surface. The first bytes of the input place the flic
// and size the surface; the rest is the body, copied into a block of exactly its length so that
// the address sanitizer sees a read one byte past it. The surface has its own exact block too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/display.h"
#include "flic/chunks.h"
#include "flic/placement.h"
#include "flic/frame_records.h"
#include "flic/read_position.h"
#include "platform/machine.h"

namespace {

// surface width, surface height, flic width, flic height, origin x, origin y, chunk count.
constexpr size_t PLACEMENT_BYTES = 14;

int16_t word_at(const uint8_t* data, size_t at) {
  return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

Machine* palette_machine() {
  // The colour chunks reach the DAC through the port bus of the current machine.
  static Machine* machine = [] {
    Machine* m = create_machine(default_machine_config());
    make_machine_current(m);
    return m;
  }();
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < PLACEMENT_BYTES) return 0;
  palette_machine();
  // Surfaces from 1 x 1 to 320 x 200, so every edge gets cut at.
  const auto surface_width =
      static_cast<int16_t>(1 + static_cast<uint16_t>(word_at(data, 0)) % 320);
  const auto surface_height =
      static_cast<int16_t>(1 + static_cast<uint16_t>(word_at(data, 2)) % 200);
  const FlicPlacement placement{word_at(data, 4), word_at(data, 6), word_at(data, 8), word_at(data, 10)};
  FrameHeader frame{};
  frame.magic = FRAME_MAGIC;
  frame.chunks = static_cast<uint16_t>(word_at(data, 12));

  const size_t body_size = size - PLACEMENT_BYTES;
  auto* body = new uint8_t[body_size];
  std::memcpy(body, data + PLACEMENT_BYTES, body_size);
  const size_t pixels = static_cast<size_t>(surface_width) * static_cast<size_t>(surface_height);
  auto* picture = new uint8_t[pixels];
  std::memset(picture, 0, pixels);
  const DisplaySurface surface = memory_surface(picture, surface_width, surface_height);

  decode_frame_chunks(placement, frame, read_position(body, static_cast<uint32_t>(body_size)),
                      surface);

  delete[] picture;
  delete[] body;
  return 0;
}
