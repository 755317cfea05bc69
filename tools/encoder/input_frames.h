#pragma once
// One input of the encoder, whatever it is: a PNG (one still picture), a GIF (its frames with
// their delays) or a video file (its frames with their times). The kind is told by the file's
// first bytes; what is neither PNG nor GIF goes to the video reader (video_frames.h).
#include <string>

#include "base/result_code.h"
#include "tools/encoder/gif_frames.h"
#include "tools/encoder/png_picture.h"
#include "tools/encoder/video_frames.h"

enum class InputKind { PNG, GIF, VIDEO };

struct InputFrames {
  InputKind kind = InputKind::PNG;
  std::string path;
  int width = 0;          // the first picture's size
  int height = 0;
  double interval = 0;    // the input's own seconds per frame; 0 for a still picture, which
                          // is one frame of the flic whatever its rate
  PngPicture still;       // a PNG is read when it is opened
  bool still_given = false;
  GifFrames gif;
  VideoFrames video;
};

// Opens the input within the budget: a picture, a GIF or a video that asks for more pixels is
// refused before they are allocated.
ResultCode open_input_frames(InputFrames& input, const std::string& path, std::string& error,
                             const InputBudget& budget = {});
// 1 with the next picture, the second it starts at within this input and how long it lasts (0
// for a still picture, which takes one frame of the flic whatever its rate); 0 at the end.
int next_input_frame(InputFrames& input, PngPicture& picture, double& start, double& duration,
                     std::string& error);
void close_input_frames(InputFrames& input);
