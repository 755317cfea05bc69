// Any bytes as a video input of `flictool encode`, as flictool-video decodes them (in-process
// here, without its sandbox): the FFmpeg libraries find a whitelisted container and a decoder for
// them through the descriptor of a memory-backed file, and the reader converts what they decode
// to RGB pictures. At most a few frames of an
// input are taken, which keeps one input far below the time limit. Each picture must have the
// size it says, within what a frame can have, and the frames must start at finite times.
// Under ASan the libraries' large blocks are kept from one input to the next
// (ffmpeg_block_cache.cpp), which about halves the time of an input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "fuzz/memory_file.h"
#include "tools/video/video_decoder.h"

namespace {

constexpr int MOST_FRAMES = 8;
// Pictures of up to 4 M pixels, where `encode` takes up to 8K UHD: a few frames of that size
// are seconds of decoding and converting, work in proportion to what the video asks for.
constexpr int64_t MOST_PIXELS = int64_t{1} << 22;

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_video: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memory_file_descriptor(data, size);
  VideoDecoder video;
  std::string error;
  if (open_video_decoder(video, fd, error, InputBudget{MOST_PIXELS, DEFAULT_MOST_WORK}) != 0) {
    close(fd);
    if (error.empty()) fail("a refused video without a reason");
    return 0;
  }
  DecodedPicture picture;
  double start = 0;
  int result = 1;
  for (int n = 0; n < MOST_FRAMES && result == 1; ++n) {
    error.clear();
    result = next_decoded_frame(video, picture, start, error);
    if (result < 0 && error.empty()) fail("a failed frame without a reason");
    if (result != 1) break;
    if (picture.width < 1 || picture.height < 1 || picture.width > 32767 || picture.height > 32767 ||
        static_cast<int64_t>(picture.width) * picture.height > MOST_PIXELS) {
      fail("a picture of a size no frame can have");
    }
    if (picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
      fail("a picture whose pixels do not match its size");
    }
    if (!std::isfinite(start)) fail("a frame at no time");
  }
  close_video_decoder(video);
  close(fd);
  return 0;
}
