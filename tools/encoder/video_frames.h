#pragma once
// The frames of a video file as 8-bit RGB pictures of the video's own size with the time each
// one starts. The file is opened here, by its name and nothing else, and decoded by
// flictool-video, a sandboxed process that links the FFmpeg libraries so that nothing else
// here does; its pictures come back over a pipe and are checked as untrusted input.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/result_code.h"
#include "tools/encoder/input_budget.h"
#include "tools/encoder/png_picture.h"

struct VideoFrames {
  int stream = -1;            // the reader's pipe
  pid_t reader = -1;          // the reader process; -1 once reaped, or for a stream of no process
  InputBudget budget;
  int silence_ms = 0;         // the longest wait for the reader's next byte
  int width = 0;              // the size the stream says its pictures have
  int height = 0;
  double interval = 0;        // seconds per frame, from the stream's frame rate
  bool still = false;         // a picture file the libraries read: one frame, no rate of its own
  bool ended = false;         // the stream said END or FAIL, or broke
  uint32_t decoded = 0;
  int64_t largest_width = 0;  // the picture of the most pixels so far, which the work counts
  int64_t largest_height = 0;
  bool last_damaged = false;  // the reader could not decode the last frame whole
};

// The most pixels a picture of a video may have: 8K UHD. A stream's pictures can be far larger
// than its file (a flat 8K frame is a few hundred bytes), so this bounds the work and memory a
// small file can ask for.
constexpr int64_t VIDEO_MOST_PIXELS = DEFAULT_MOST_PIXELS;
// The longest the reader may go without sending a byte before it is taken for hung.
constexpr int VIDEO_READER_SILENCE_MS = 60 * 1000;

// Opens PATH (a regular file, not through a link) and starts the reader on it. Succeeds when
// the reader finds a video stream whose pictures have at most `most_pixels` pixels, and whose
// frames, when its container counts them, are within `most_work` pixels in all.
ResultCode open_video_frames(VideoFrames& video, const std::string& path, std::string& error,
                             int64_t most_pixels = VIDEO_MOST_PIXELS, int64_t most_work = DEFAULT_MOST_WORK);
// Reads the start of a reader's stream from STREAM, which becomes the video's (closed by
// close_video_frames); READER is the process that writes it, or -1. open_video_frames' second
// half, and what the stream's fuzz target drives. A reader silent for SILENCE_MS is taken for
// hung and killed.
ResultCode start_video_stream(VideoFrames& video, int stream, pid_t reader, const InputBudget& budget,
                              std::string& error, int silence_ms = VIDEO_READER_SILENCE_MS);
// 1 with the next picture and the seconds it starts at (from the first frame); 0 at the end. A
// frame that takes the frames past the work budget (counted at the largest picture so far) is an
// error, and so is an end behind a frame the reader could not decode whole: a file cut short.
int next_video_frame(VideoFrames& video, PngPicture& picture, double& start, std::string& error);
// Ends the reader if it still runs.
void close_video_frames(VideoFrames& video);
// The reader program: beside this one (the build), or where installing puts it; empty if none.
std::string video_reader_path();
