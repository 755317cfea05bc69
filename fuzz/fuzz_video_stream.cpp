// Any bytes as what flictool-video sends back: flictool reads them as it reads a reader taken
// over by a hostile video. Every picture it accepts must have the size it says, within the
// pixel budget, at a finite time, all of them within the work budget, and every refusal a reason.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/memory_file.h"
#include "tools/encoder/video_frames.h"

namespace {

constexpr int64_t MOST_PIXELS = int64_t{1} << 20;
// A few of the largest pictures, so that the work budget is reached within what an input holds.
constexpr int64_t MOST_WORK = MOST_PIXELS * 4;

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_video_stream: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memory_file_descriptor(data, size);
  VideoFrames video;
  std::string error;
  if (start_video_stream(video, fd, -1, InputBudget{MOST_PIXELS, MOST_WORK}, error) != 0) {
    if (error.empty()) fail("a refused stream without a reason");
    if (video.stream >= 0) fail("a refused stream left open");
    return 0;
  }
  if (video.width * int64_t{video.height} > MOST_PIXELS || !std::isfinite(video.interval)) fail("a bad start");
  PngPicture picture;
  double start = 0;
  int result = 1;
  int64_t largest = 0;
  int64_t frames = 0;
  while (result == 1) {
    error.clear();
    result = next_video_frame(video, picture, start, error);
    if (result < 0 && error.empty()) fail("a failed frame without a reason");
    if (result != 1) break;
    if (picture.width < 1 || picture.height < 1 || int64_t{picture.width} * picture.height > MOST_PIXELS ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
      fail("a picture whose pixels do not match its size");
    }
    if (!std::isfinite(start)) fail("a frame at no time");
    largest = std::max(largest, int64_t{picture.width} * picture.height);
    if (++frames * largest > MOST_WORK) fail("frames past the work budget");
  }
  close_video_frames(video);
  return 0;
}
