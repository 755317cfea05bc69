#pragma once
// Pictures brought to the flic's size: cropped to fill it, letterboxed into it with black bars,
// or stretched over it. A flic of 320x200 is shown on a 4:3 screen, so its pixels are taller
// than wide (5:6), and crop and letterbox keep a picture's shape as it will be seen there; any
// other size has square pixels.
#include "base/result_code.h"
#include "tools/encoder/png_picture.h"
#include "tools/encoder/scaler_picture.h"

struct SwsContext;

enum class FrameFit { CROP, LETTERBOX, STRETCH };

struct FitScaler {
  SwsContext* context = nullptr;
  ScalerPicture source;  // the part of the picture that is shown
  ScalerPicture target;  // that part at its size in the flic
};

// The part of the source that is shown and where it lands in the flic's picture.
struct FitPlacement {
  int source_x = 0, source_y = 0, source_width = 0, source_height = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

FitPlacement fit_placement(int source_width, int source_height, int width, int height, FrameFit fit);

// `out` is the picture at width x height; a picture that has that size already is copied as it
// is (an indexed one stays indexed).
ResultCode fit_picture(const PngPicture& in, int width, int height, FrameFit fit, FitScaler& scaler, PngPicture& out);
void free_fit_scaler(FitScaler& scaler);
