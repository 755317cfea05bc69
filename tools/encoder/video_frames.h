#pragma once
// The frames of a video file, decoded in-process through the FFmpeg libraries, as 8-bit RGB
// pictures of the video's own size with the time each one starts.
#include <cstdint>
#include <string>

#include "base/result_code.h"
#include "tools/encoder/input_budget.h"
#include "tools/encoder/png_picture.h"
#include "tools/encoder/scaler_picture.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;
struct AVPacket;
struct AVFrame;

struct VideoFrames {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* convert = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ScalerPicture converted;    // the frame in RGB, as the scaler writes it
  int stream = -1;
  int width = 0;              // the size the stream says its pictures have
  int height = 0;
  double time_base = 0;       // seconds per timestamp step
  double interval = 0;        // seconds per frame, from the stream's frame rate
  int64_t first_time = 0;     // the first frame's timestamp, the video's time 0
  bool still = false;         // a picture file the libraries read: one frame, no rate of its own
  bool started = false;
  bool draining = false;      // the file is read; the decoder gives what it still holds
  uint32_t decoded = 0;
  InputBudget budget;
  int64_t largest_width = 0;  // the picture of the most pixels decoded so far, which the work counts
  int64_t largest_height = 0;
  bool last_damaged = false;  // the decoder could not decode the last frame whole
};

// The most pixels a picture of a video may have: 8K UHD. A stream's pictures can be far larger
// than its file (a flat 8K frame is a few hundred bytes), so this bounds the work and memory a
// small file can ask for.
constexpr int64_t VIDEO_MOST_PIXELS = DEFAULT_MOST_PIXELS;

// True when the FFmpeg libraries find a video stream in the file whose pictures have at most
// `most_pixels` pixels, and whose frames, when its container counts them, are within `most_work`
// pixels in all.
ResultCode open_video_frames(VideoFrames& video, const std::string& path, std::string& error,
                             int64_t most_pixels = VIDEO_MOST_PIXELS, int64_t most_work = DEFAULT_MOST_WORK);
// 1 with the next picture and the seconds it starts at (from the first frame); 0 at the end. A
// frame that takes the frames past the work budget (counted at the largest picture so far) is an
// error, and so is an end behind a frame the decoder could not decode whole: a file cut short.
int next_video_frame(VideoFrames& video, PngPicture& picture, double& start, std::string& error);
void close_video_frames(VideoFrames& video);
