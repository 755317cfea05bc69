#pragma once
// A whole encoding: the inputs (PNG pictures, GIFs, video files) in order, brought to one size
// and one frame rate, their colours fitted into the VGA palette, encoded as one flic.
//
// Timing: a still picture is one frame of the flic. A GIF's or a video's frames keep their times:
// each frame of the flic shows the input frame on the screen at the middle of its interval, so a
// 30 fps video becomes 35 fps with a frame shown twice now and then, and a GIF frame held for
// half a second becomes as many flic frames as fit in that time (the repeats cost 16 bytes each).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "tools/encoder/flic_frame.h"
#include "tools/encoder/frame_fit.h"
#include "tools/encoder/input_budget.h"

enum class PaletteMode { WHOLE_FLIC, PER_FRAME };

constexpr uint32_t DEFAULT_FLI_SPEED = 7;    // jiffies: 100 ms
constexpr uint32_t DEFAULT_FLC_SPEED = 100;  // milliseconds
constexpr int DEFAULT_VIDEO_WIDTH = 320;     // the program's screen
constexpr int DEFAULT_VIDEO_HEIGHT = 200;

struct EncodeSettings {
  std::vector<std::string> inputs;
  FlicKind kind = FlicKind::FLI;
  int64_t speed = -1;   // jiffies (FLI) or ms (FLC); -1: from `fps`, the inputs' own rate or the default
  double fps = 0;       // the rate asked for; 0: none
  int width = 0;        // 0: the first picture's size, or 320x200 when the first input is a video
  int height = 0;
  FrameFit fit = FrameFit::LETTERBOX;
  PaletteMode palette = PaletteMode::WHOLE_FLIC;
  bool dither = false;
  int colours = 256;    // the most colours a quantised frame may use
  InputBudget budget;   // the pixels each input may ask to be decoded
};

struct EncodeProgress {
  bool palette_pass = false;  // reading the pictures for the flic's palette, before encoding
  uint32_t pictures = 0;      // input pictures read in this pass
  uint32_t frames = 0;        // flic frames encoded
  size_t bytes = 0;           // flic bytes so far
};

struct EncodeReport {
  int width = 0;
  int height = 0;
  uint32_t speed = 0;
  double rate = 0;             // frames a second the flic plays at; 0 for speed 0
  double wanted_rate = 0;      // asked for, or the inputs' own; 0 when neither
  std::string rate_from;       // "asked" or the input the rate is taken from
  uint32_t frames = 0;
  uint32_t pictures = 0;       // input pictures read
  uint32_t quantised = 0;      // frames whose colours were reduced
  int palette_colours = 0;     // entries of the palette made for the whole flic; 0 when none
  std::string failed_path;     // the input a failure concerns; empty for the flic itself
  std::string error;           // one line saying why
};

using EncodeProgressFn = std::function<void(const EncodeProgress&)>;

ResultCode encode_inputs(const EncodeSettings& settings, std::vector<uint8_t>& out, EncodeReport& report,
                         const EncodeProgressFn& progress = {});

// The speed of the flic nearest to a rate, and the rate a speed gives.
uint32_t speed_for_rate(FlicKind kind, double fps);
double rate_of_speed(FlicKind kind, uint32_t speed);
