// Any bytes as the flic behind the program's image, played once on the headless machine.
// Fewer frames and a shorter machine-time bound than the hostile fixtures use keep each input
// far below a second; what matters here is that nothing reads or writes where it must not.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/bounded_play.h"
#include "fuzz/memory_file.h"

namespace {

// The program file lives in memory: a file under /tmp made each input wait for the disk, and
// on a busy machine one open took longer than the time limit of a whole input.
std::string program_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  program_path = memory_file(nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayBounds bounds;
  bounds.max_frames = 12;
  bounds.key_at_ms = 1500;
  const PlayOutcome outcome = play_program_file(program_path, data, size, bounds);
  if (!outcome.guards_intact) {
    std::fprintf(stderr, "a store landed outside the surface\n");
    std::abort();
  }
  return 0;
}
