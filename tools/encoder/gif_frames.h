#pragma once
// The frames of a GIF, animated or not, as whole pictures: each frame laid over what the ones
// before it left, as a browser shows it (disposal and transparency honoured, the canvas black
// where nothing was drawn), with the time it stays on the screen.
#include <string>
#include <vector>

#include "base/result_code.h"
#include "tools/encoder/input_budget.h"
#include "tools/encoder/png_picture.h"

struct GifFileType;

struct GifFrames {
  GifFileType* gif = nullptr;
  int screen_width = 0;         // the logical screen every frame is laid on
  int screen_height = 0;
  int next = 0;                 // the frame next_gif_frame gives next
  double start = 0;             // seconds from the first frame to that one
  std::vector<uint8_t> canvas;  // RGB of the whole logical screen
  std::vector<uint8_t> before;  // the canvas before the last frame, for "restore previous"
  int disposal = 0;             // the last frame's disposal, applied before the next frame
  int left = 0, top = 0, width = 0, height = 0;  // the last frame's rectangle on the canvas
};

// Reads the whole file, or one held in memory (which need not outlive the call). `error` gets a
// one-line reason on failure. A screen or a frame of more pixels than the budget allows, or
// frames whose pixels and screens add up to more than its work, are refused before any is read.
ResultCode open_gif_frames(GifFrames& frames, const std::string& path, std::string& error,
                           const InputBudget& budget = {});
ResultCode open_gif_memory(GifFrames& frames, const uint8_t* data, size_t size, std::string& error,
                           const InputBudget& budget = {});
int gif_frame_count(const GifFrames& frames);
// The shortest time a frame stays, in seconds: the GIF's own frame interval; 0 for a GIF of one
// frame, which is a still picture.
double gif_frame_interval(const GifFrames& frames);
// 1 with the next picture and the seconds it starts at and lasts; 0 after the last.
int next_gif_frame(GifFrames& frames, PngPicture& picture, double& start, double& duration);
void close_gif_frames(GifFrames& frames);
