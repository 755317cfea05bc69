// Any bytes as a GIF for the encoder, read from memory as `flictool encode` reads a GIF input,
// every frame laid onto the canvas in turn. Each picture must be the whole logical screen, the
// frames must come in time order with no negative delay, and there must be as many as the file
// says, then the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/encoder/gif_frames.h"

namespace {

// Every frame is a picture of the whole logical screen, so a few KB of tiny frames on a screen
// of millions of pixels make gigabytes of pictures: work in proportion to what `encode` is asked
// to make, not a fault, but it would pass the time limit of one input. The target takes frames
// until it has made this many pixels of pictures (at least one frame, however large the screen).
constexpr size_t PICTURE_PIXELS_MAX = size_t{4} << 20;

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_gif: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GifFrames frames;
  std::string error;
  if (open_gif_memory(frames, data, size, error) != 0) {
    if (error.empty()) fail("a refused GIF without a reason");
    return 0;
  }
  const int count = gif_frame_count(frames);
  if (count < 1) fail("an opened GIF without a frame");
  const size_t canvas = static_cast<size_t>(frames.screen_width) * static_cast<size_t>(frames.screen_height);
  PngPicture picture;
  double start = 0;
  double duration = 0;
  double last_start = 0;
  const int taken = static_cast<int>(std::min<size_t>(static_cast<size_t>(count),
                                                        std::max<size_t>(1, PICTURE_PIXELS_MAX / canvas)));
  int given = 0;
  int result = 0;
  while (given < taken && (result = next_gif_frame(frames, picture, start, duration)) == 1) {
    ++given;
    if (given > count) fail("more frames than the GIF has");
    if (picture.width != frames.screen_width || picture.height != frames.screen_height ||
        picture.indexed || picture.rgb.size() != canvas * 3) {
      fail("a picture that is not the logical screen");
    }
    if (!(start >= last_start) || !(duration >= 0)) fail("frames out of time order");
    last_start = start;
  }
  if (given == count && next_gif_frame(frames, picture, start, duration) != 0) {
    fail("next_gif_frame gave neither a frame nor the end");
  }
  if (given != taken) fail("fewer frames than the GIF has");
  close_gif_frames(frames);
  return 0;
}
