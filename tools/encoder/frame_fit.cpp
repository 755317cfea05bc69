/*
 * Scales a picture to the flic's size with libswscale. fit_placement decides which rectangle of
 * the source is shown and where it lands; fit_picture copies that rectangle into the scaler's
 * source buffer, scales it into the target buffer and lays the result on a black picture. The
 * FitScaler keeps its context and buffers from one picture to the next, and free_fit_scaler
 * releases them at the end.
 */
#include "tools/encoder/frame_fit.h"

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

extern "C" {
#include <libswscale/swscale.h>
}

// Two macros are needed so that the version number is expanded before it is quoted: a major
// version of 8 gives "libswscale.so.8".
#define GLIMMER_TEXT(x) #x
#define GLIMMER_SONAME(major) "libswscale.so." GLIMMER_TEXT(major)

namespace {

// libswscale is loaded when a picture is first fitted, not when the program starts: linked, it
// and libavutil bring in some hundred libraries that every command of flictool would load.
struct Swscale {
  // The types come from the header, and the library is opened by that header's major version, so
  // the two agree on the signatures.
  decltype(&sws_getCachedContext) get_context = nullptr;
  decltype(&sws_scale) scale = nullptr;
  decltype(&sws_freeContext) free_context = nullptr;
};

// Loading is tried once and its outcome kept, failure included. The library is not closed, so the
// pointers stay valid. Null means that it or one of its three functions was not found.
const Swscale* swscale() {
  static const Swscale loaded = [] {
    Swscale s;
    void* library = dlopen(GLIMMER_SONAME(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return s;
    s.get_context = reinterpret_cast<decltype(&sws_getCachedContext)>(dlsym(library, "sws_getCachedContext"));
    s.scale = reinterpret_cast<decltype(&sws_scale)>(dlsym(library, "sws_scale"));
    s.free_context = reinterpret_cast<decltype(&sws_freeContext)>(dlsym(library, "sws_freeContext"));
    if (s.get_context == nullptr || s.scale == nullptr || s.free_context == nullptr) s = Swscale{};
    return s;
  }();
  return loaded.get_context != nullptr ? &loaded : nullptr;
}

// Width over height of one pixel as the flic will be seen.
double pixel_aspect(int width, int height) { return width == 320 && height == 200 ? 5.0 / 6.0 : 1.0; }

// Rounds to the nearest pixel but keeps very thin pictures visible: 0.2 becomes 1, not 0.
int at_least_one(double v) { return std::max(1, static_cast<int>(std::lround(v))); }

}  // namespace

// All sizes must be positive, as they are divided by. When an odd number of pixels is left over,
// the right or bottom side gets the extra one.
FitPlacement fit_placement(int sw, int sh, int width, int height, FrameFit fit) {
  FitPlacement p{0, 0, sw, sh, 0, 0, width, height};
  if (fit == FrameFit::STRETCH) return p;
  const double source_shape = static_cast<double>(sw) / sh;
  // For 320x200 this is 320 * 5/6 / 200, or 4:3.
  const double target_shape = width * pixel_aspect(width, height) / height;
  if (fit == FrameFit::LETTERBOX) {
    if (source_shape > target_shape) {
      // A 1920x1080 source in 320x200 gets 200 * 1.333 / 1.778 = 150 rows, starting at row 25.
      p.height = std::min(height, at_least_one(height * target_shape / source_shape));
      p.y = (height - p.height) / 2;
    } else {
      p.width = std::min(width, at_least_one(width * source_shape / target_shape));
      p.x = (width - p.width) / 2;
    }
    return p;
  }
  if (source_shape > target_shape) {
    // The same source cropped instead keeps 1080 * 1.333 = 1440 columns, starting at column 240.
    p.source_width = std::min(sw, at_least_one(sh * target_shape));
    p.source_x = (sw - p.source_width) / 2;
  } else {
    // A 600x800 source keeps 600 / 1.333 = 450 rows, starting at row 175.
    p.source_height = std::min(sh, at_least_one(sw / target_shape));
    p.source_y = (sh - p.source_height) / 2;
  }
  return p;
}

ResultCode fit_picture(const PngPicture& in, int width, int height, FrameFit fit, FitScaler& scaler, PngPicture& out) {
  // Nothing is scaled here, so libswscale is not loaded for it.
  if (in.width == width && in.height == height) {
    out = in;
    return RESULT_SUCCESS;
  }
  const FitPlacement p = fit_placement(in.width, in.height, width, height, fit);
  // A true-colour picture is read where it is; only an indexed one is turned into RGB first.
  std::vector<uint8_t> indexed_rgb;
  if (in.indexed) indexed_rgb = picture_rgb(in);
  const std::vector<uint8_t>& rgb = in.indexed ? indexed_rgb : in.rgb;
  // `rgb` may refer to the input's own pixels, so `in` and `out` must be different objects.
  out = PngPicture{};
  out.width = width;
  out.height = height;
  // The zeros are the black bars wherever the scaled part does not reach.
  out.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  // Area averaging when a picture shrinks keeps fine detail from flickering; bicubic when it grows.
  const bool shrinks = p.width <= p.source_width && p.height <= p.source_height;
  const Swscale* sws = swscale();
  if (sws == nullptr) return ENCODE_BAD_SIZE;
  // Reuses the context if the sizes and filter are unchanged, otherwise frees it and makes
  // another, so the old pointer must be overwritten even by null.
  scaler.context = sws->get_context(scaler.context, p.source_width, p.source_height, AV_PIX_FMT_RGB24, p.width,
                                        p.height, AV_PIX_FMT_RGB24, shrinks ? SWS_AREA : SWS_BICUBIC, nullptr,
                                        nullptr, nullptr);
  if (scaler.context == nullptr) return ENCODE_BAD_SIZE;
  shape_scaler_picture(scaler.source, p.source_width, p.source_height);
  copy_into_scaler_picture(rgb, in.width, p.source_x, p.source_y, scaler.source);
  shape_scaler_picture(scaler.target, p.width, p.height);
  const uint8_t* source[4] = {scaler.source.bytes.data(), nullptr, nullptr, nullptr};
  const int source_stride[4] = {scaler.source.stride, 0, 0, 0};
  uint8_t* target[4] = {scaler.target.bytes.data(), nullptr, nullptr, nullptr};
  const int target_stride[4] = {scaler.target.stride, 0, 0, 0};
  sws->scale(scaler.context, source, source_stride, 0, p.source_height, target, target_stride);
  copy_out_of_scaler_picture(scaler.target, out.rgb, width, p.x, p.y);
  return RESULT_SUCCESS;
}

void free_fit_scaler(FitScaler& scaler) {
  // A context can only have come from a loaded library, so swscale() is not null here.
  if (scaler.context != nullptr) swscale()->free_context(scaler.context);
  scaler = FitScaler{};
}
