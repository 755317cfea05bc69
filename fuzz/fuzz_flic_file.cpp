// Any bytes as the flic behind the program's image, played once on the headless machine.
// Fewer frames and a shorter machine-time bound than the hostile fixtures use keep each input
// far below a second; what matters here is that nothing reads or writes where it must not.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/bounded_play.h"

namespace {

// A plain array: it must outlive the static destructors, since the exit handler uses it.
char program_path[64];

void remove_program_file() { std::remove(program_path); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::snprintf(program_path, sizeof program_path, "/tmp/glimmer_fuzz_flic_file_%d",
                static_cast<int>(getpid()));
  std::atexit(remove_program_file);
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
