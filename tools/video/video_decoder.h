#pragma once
// The frames of a video file, decoded through the FFmpeg libraries from a descriptor the caller
// opened, as 8-bit RGB pictures of the video's own size with the time each one starts. The
// libraries open nothing themselves: no names, no protocols, no playlists or other files a
// container names, and only the containers in the whitelist. This runs in flictool-video, the
// sandboxed reader; flictool itself never links it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/encoder/input_budget.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct SwsContext;
struct AVPacket;
struct AVFrame;

struct VideoDecoder {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* convert = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int fd = -1;                // the file, read and sought through `io`
  int stream = -1;
  int width = 0;              // the size the stream says its pictures have
  int height = 0;
  double time_base = 0;       // seconds per timestamp step
  double interval = 0;        // seconds per frame, from the stream's frame rate
  int64_t first_time = 0;     // the first frame's timestamp, the video's time 0
  bool still = false;         // a picture file the libraries read: one frame, no rate of its own
  uint32_t frames = 0;        // the frames the container counts, or 0 when it does not
  bool started = false;
  bool draining = false;      // the file is read; the decoder gives what it still holds
  uint32_t decoded = 0;
};

// A decoded picture: width x height RGB pixels, rows packed.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool damaged = false;  // the decoder could not decode it whole and hid what it lacks
};

// The containers a video may come in. Everything else the libraries know (playlists, concat
// lists, image-number patterns, SDP, subtitles that name files...) is refused.
extern const char VIDEO_CONTAINERS[];

// True (0) when the file at FD holds a video stream of a whitelisted container whose pictures
// are within the budget's pixels, and whose frames, when the container counts them, within its
// work. FD stays the caller's.
int open_video_decoder(VideoDecoder& video, int fd, std::string& error, const InputBudget& budget);
// 1 with the next picture and the seconds it starts at (from the first frame); 0 at the end;
// -1 with `error` set.
int next_decoded_frame(VideoDecoder& video, DecodedPicture& picture, double& start, std::string& error);
void close_video_decoder(VideoDecoder& video);
