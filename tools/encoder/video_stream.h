#pragma once
// The bytes the video reader (flictool-video, the only program that links the FFmpeg libraries
// for reading) sends back to flictool over a pipe. The reader decodes a file nobody vouches for,
// so everything it sends is checked again on this side as input from a stranger: a reader taken
// over by a hostile video can send any bytes, and they must not size anything unchecked.
//
// The stream: MAGIC, VERSION, then records, each a 32-bit tag and its body, in the byte order of
// the machine (both ends are the same program's build). INFO comes first; then FRAMEs; then END,
// or FAIL with the reason the reader stopped.
#include <cstdint>

constexpr char VIDEO_STREAM_MAGIC[4] = {'G', 'H', 'V', 'R'};
constexpr uint32_t VIDEO_STREAM_VERSION = 2;

enum VideoStreamTag : uint32_t {
  VIDEO_STREAM_INFO = 0x4F464E49,   // "INFO": VideoStreamInfo
  VIDEO_STREAM_FRAME = 0x454D5246,  // "FRME": VideoStreamFrame, then height rows of stride bytes
  VIDEO_STREAM_END = 0x20444E45,    // "END ": nothing more
  VIDEO_STREAM_FAIL = 0x4C494146,   // "FAIL": a 32-bit length, then that many bytes of text
};

struct VideoStreamInfo {
  int32_t width;    // the size the stream says its pictures have
  int32_t height;
  double interval;  // seconds per frame
  uint32_t still;   // 1: a picture file, one frame and no rate of its own
  uint32_t frames;  // the frames the container counts (at most 2^32 - 1), or 0 when it does not
};

struct VideoStreamFrame {
  uint32_t width;
  uint32_t height;
  uint32_t stride;  // bytes a row: width * 3, RGB
  uint32_t damaged; // 1: the decoder could not decode this frame whole and hid what it lacks
  double start;     // seconds from the first frame
};

// The longest reason the reader may give.
constexpr uint32_t VIDEO_STREAM_MOST_TEXT = 512;
