/*
 * Runs a whole encoding: opens each input once to learn its size and rate, settles the flic's size
 * and speed, then reads the inputs again to encode them. With a palette for the whole flic, a
 * further reading before that gathers colours. Both readings go through for_each_picture, which
 * fits each picture and hands it to a callback, then signals the end of each input. A Job holds
 * the state that the steps share, and the size and speed must be set before the first reading.
 */
#include "tools/encoder/encode_job.h"

#include <cmath>

#include "base/result_code.h"
#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/input_frames.h"
#include "tools/encoder/png_picture.h"
#include "tools/encoder/quantise.h"

namespace {

constexpr double FLI_JIFFIES_A_SECOND = 70;
constexpr double FLC_MS_A_SECOND = 1000;
constexpr uint32_t MAX_FLI_SPEED = 0xFFFF;

// What was learnt of an input by opening it.
struct InputInfo {
  InputKind kind = InputKind::PNG;
  int width = 0;
  int height = 0;
  double interval = 0;
};

// The settings, report and callback are references to the caller's objects, so a Job must not
// outlive the encode_inputs call that builds it.
struct Job {
  const EncodeSettings& settings;
  EncodeReport& report;
  const EncodeProgressFn& progress;
  EncodeProgress state;
  int width = 0;
  int height = 0;
  double seconds_a_frame = 0;  // 0: every input picture is one frame
  FitScaler scaler;
  Quantiser quantiser;
  ColourAssignment assignment;
  FlicEncoder encoder;
};

// Hands the code back so that a caller can record the failure and return in one statement.
ResultCode fail(Job& job, const std::string& path, const std::string& why, ResultCode code) {
  job.report.failed_path = path;
  job.report.error = why;
  return code;
}

void tell(Job& job) {
  if (job.progress) job.progress(job.state);
}

PngPicture as_truecolour(const PngPicture& picture) {
  if (!picture.indexed) return picture;
  PngPicture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  rgb.rgb = picture_rgb(picture);
  return rgb;
}

// Frames that fit are taken exactly as they are: an indexed picture with its own palette (when
// the whole palette may be used), a true-colour one of few enough colours.
bool needs_quantising(const PngPicture& picture, int colours) {
  if (picture.indexed && colours >= 256) return false;
  return count_colours(picture.indexed ? as_truecolour(picture) : picture, colours) > colours;
}

ResultCode probe(Job& job, std::vector<InputInfo>& infos) {
  for (const std::string& path : job.settings.inputs) {
    InputFrames input;
    std::string error;
    const ResultCode opened = open_input_frames(input, path, error, job.settings.budget);
    // One entry is added per input, in the same order, so infos[i] describes inputs[i] in the
    // steps that follow.
    infos.push_back({input.kind, input.width, input.height, input.interval});
    close_input_frames(input);
    if (opened < 0) return fail(job, path, error, opened);
  }
  return RESULT_SUCCESS;
}

ResultCode choose_size(Job& job, const std::vector<InputInfo>& infos) {
  const EncodeSettings& s = job.settings;
  // A width that is set brings the height with it and skips the check below, so inputs of mixed
  // sizes are accepted.
  if (s.width > 0) {
    job.width = s.width;
    job.height = s.height;
    return RESULT_SUCCESS;
  }
  const bool video = infos[0].kind == InputKind::VIDEO;
  // With a video first, the stills after it are measured against the default size: a 640x480 PNG
  // fails unless a size is asked for.
  job.width = video ? DEFAULT_VIDEO_WIDTH : infos[0].width;
  job.height = video ? DEFAULT_VIDEO_HEIGHT : infos[0].height;
  // A video is always fitted to the flic; pictures of another size than the first are a mistake
  // unless a size is asked for.
  for (size_t i = 0; i < infos.size(); ++i) {
    if (infos[i].kind == InputKind::VIDEO || (infos[i].width == job.width && infos[i].height == job.height)) continue;
    return fail(job, s.inputs[i],
                std::to_string(infos[i].width) + "x" + std::to_string(infos[i].height) + ", but the first frame is " +
                    std::to_string(job.width) + "x" + std::to_string(job.height) +
                    " (--size WxH fits every frame to one size)",
                ENCODE_MIXED_SIZES);
  }
  return RESULT_SUCCESS;
}

// A speed that is set wins over any rate, though the wanted rate is still reported. Otherwise the
// first input with an interval supplies the rate. The frame time comes from the rounded speed, not
// the wanted rate: an FLI at 30 fps gets speed 2, which plays at 35, so a frame lasts 1/35 s.
void choose_speed(Job& job, const std::vector<InputInfo>& infos) {
  const EncodeSettings& s = job.settings;
  EncodeReport& r = job.report;
  if (s.fps > 0) {
    r.wanted_rate = s.fps;
    r.rate_from = "asked";
  } else {
    for (size_t i = 0; i < infos.size(); ++i) {
      if (infos[i].interval <= 0) continue;
      r.wanted_rate = 1 / infos[i].interval;
      r.rate_from = s.inputs[i];
      break;
    }
  }
  if (s.speed >= 0) {
    r.speed = static_cast<uint32_t>(s.speed);
  } else if (r.wanted_rate > 0) {
    r.speed = speed_for_rate(s.kind, r.wanted_rate);
  } else {
    r.speed = s.kind == FlicKind::FLI ? DEFAULT_FLI_SPEED : DEFAULT_FLC_SPEED;
  }
  r.rate = rate_of_speed(s.kind, r.speed);
  job.seconds_a_frame = r.rate > 0 ? 1 / r.rate : 0;
}

// Calls `each` with every picture of every input, fitted to the flic's size, with the second it
// starts at within its input and how long it lasts.
template <typename Each>
ResultCode for_each_picture(Job& job, Each each) {
  // Both pictures are reused from one step to the next, so a callback must copy whatever it wants
  // to keep.
  PngPicture picture;
  PngPicture fitted;
  for (const std::string& path : job.settings.inputs) {
    InputFrames input;
    std::string error;
    ResultCode result = open_input_frames(input, path, error, job.settings.budget);
    if (result < 0) return fail(job, path, error, result);
    double start = 0;
    double duration = 0;
    int got = 0;
    result = RESULT_SUCCESS;
    // A positive result is a picture, 0 the end of the input and a negative one a read failure,
    // which is told apart after the loop.
    while (result >= 0 && (got = next_input_frame(input, picture, start, duration, error)) > 0) {
      job.state.pictures++;
      result = fit_picture(picture, job.width, job.height, job.settings.fit, job.scaler, fitted);
      if (result < 0) {
        error = "cannot scale it to " + std::to_string(job.width) + "x" + std::to_string(job.height);
      } else {
        result = each(fitted, start, duration, input.interval > 0);
        if (result < 0 && job.report.error.empty()) error = status_text(result);
      }
    }
    if (got < 0) result = VIDEO_UNREADABLE;
    // The start of -1 marks the end. The picture passed with it is left over from earlier and must
    // not be used.
    if (result >= 0) result = each(fitted, -1, 0, false);  // the end of this input
    close_input_frames(input);
    // An error the callback has already recorded is kept rather than overwritten.
    if (result < 0) return job.report.error.empty() ? fail(job, path, error, result) : result;
  }
  return RESULT_SUCCESS;
}

ResultCode gather_palette(Job& job) {
  job.state.palette_pass = true;
  job.state.pictures = 0;
  const ResultCode gathered = for_each_picture(job, [&](const PngPicture& picture, double start, double, bool) {
    ResultCode added = RESULT_SUCCESS;
    // The end marker is left out, as are pictures that fit as they are, so they take no share of
    // the common palette.
    if (start >= 0 && needs_quantising(picture, job.settings.colours)) added = add_to_palette(job.quantiser, picture);
    tell(job);
    return added;
  });
  if (gathered < 0) return gathered;
  const ResultCode made = finish_palette(job.quantiser);
  job.report.palette_colours = job.quantiser.used;
  return made < 0 ? fail(job, "", "the colour quantiser failed", made) : RESULT_SUCCESS;
}

ResultCode make_frame(Job& job, const PngPicture& picture, FlicFrame& frame) {
  // Pictures that fit bypass the quantiser, and quantised ones leave job.assignment alone, so kept
  // entries carry over between the pictures that do fit.
  if (!needs_quantising(picture, job.settings.colours)) return picture_to_frame(picture, job.assignment, frame);
  const PngPicture truecolour = as_truecolour(picture);
  if (job.settings.palette == PaletteMode::PER_FRAME || !has_palette(job.quantiser)) {
    const ResultCode made = palette_for_picture(job.quantiser, truecolour);
    if (made < 0) return made;
  }
  remap_picture(job.quantiser, truecolour, frame);
  job.report.quantised++;
  return RESULT_SUCCESS;
}

// A picture to be shown, made into a frame the first time it is.
struct Shown {
  PngPicture picture;
  bool present = false;
  bool made = false;
  FlicFrame frame;
};

// Repeats reuse the frame made the first time, so a held picture is quantised and counted once.
// The flic is begun only when a first frame is ready, which lets encode_inputs tell from
// encoder.open whether there was one.
ResultCode show(Job& job, Shown& shown) {
  if (!shown.made) {
    const ResultCode made = make_frame(job, shown.picture, shown.frame);
    if (made < 0) return made;
    shown.made = true;
  }
  if (!job.encoder.open) {
    const ResultCode begun = begin_flic(job.encoder, job.settings.kind, job.report.speed,
                                        static_cast<int16_t>(job.width), static_cast<int16_t>(job.height));
    if (begun < 0) return begun;
  }
  const ResultCode added = add_flic_frame(job.encoder, shown.frame);
  if (added < 0) return added;
  job.state.frames = job.encoder.frame_count;
  job.state.bytes = job.encoder.bytes.size();
  tell(job);
  return RESULT_SUCCESS;
}

// Shows the picture in every frame of the input, from frame `shown_frames` on, whose middle
// comes before `until` (seconds within the input).
ResultCode show_until(Job& job, Shown& shown, uint32_t& shown_frames, double until) {
  ResultCode result = RESULT_SUCCESS;
  // At 35 frames a second the middles fall at 0.014, 0.043 and 0.071 s. A picture ending at 0.033
  // s gets frame 0 and the next, ending at 0.067 s, gets frame 1. A picture with no middle before
  // its end gets no frame.
  while (result >= 0 && (shown_frames + 0.5) * job.seconds_a_frame < until) {
    result = show(job, shown);
    shown_frames++;
  }
  return result;
}

ResultCode encode_pass(Job& job) {
  job.state.palette_pass = false;
  job.state.pictures = 0;
  Shown waiting;             // a timed input's picture, shown once the next one's start is known
  uint32_t input_frames = 0;  // flic frames made of the current input
  double input_end = 0;
  return for_each_picture(job, [&](const PngPicture& picture, double start, double duration, bool timed) {
    if (start < 0) {
      ResultCode result = waiting.present ? show_until(job, waiting, input_frames, input_end) : RESULT_SUCCESS;
      // An input shorter than half a frame still gives one.
      if (result >= 0 && waiting.present && input_frames == 0) result = show(job, waiting);
      // Times restart at 0 in each input, so nothing may carry over to the next.
      waiting = Shown{};
      input_frames = 0;
      input_end = 0;
      return result;
    }
    // Without a time of its own, or with speed 0, a picture becomes exactly one frame.
    if (!timed || job.seconds_a_frame <= 0) {
      Shown still{picture, true, false, {}};
      return show(job, still);
    }
    const ResultCode result = waiting.present ? show_until(job, waiting, input_frames, start) : RESULT_SUCCESS;
    // Held as a copy and not yet made into a frame, so a picture that is never shown costs no
    // quantising.
    waiting = Shown{picture, true, false, {}};
    // Used only for the last picture of an input; the others end where the next one starts.
    input_end = start + duration;
    return result;
  });
}

}  // namespace

uint32_t speed_for_rate(FlicKind kind, double fps) {
  const double units = (kind == FlicKind::FLI ? FLI_JIFFIES_A_SECOND : FLC_MS_A_SECOND) / fps;
  const double rounded = std::max(1.0, std::round(units));
  // The limits apply before the cast, since converting a double outside the range of uint32_t is
  // undefined. At 200 fps an FLI works out at 0.35 units, which rounds to 0 and is raised to 1.
  return static_cast<uint32_t>(std::min<double>(rounded, kind == FlicKind::FLI ? MAX_FLI_SPEED : UINT32_MAX));
}

double rate_of_speed(FlicKind kind, uint32_t speed) {
  if (speed == 0) return 0;
  return (kind == FlicKind::FLI ? FLI_JIFFIES_A_SECOND : FLC_MS_A_SECOND) / speed;
}

ResultCode encode_inputs(const EncodeSettings& settings, std::vector<uint8_t>& out, EncodeReport& report,
                         const EncodeProgressFn& progress) {
  report = EncodeReport{};
  if (settings.inputs.empty()) return ENCODE_NO_FRAMES;
  Job job{settings, report, progress, {}};
  std::vector<InputInfo> infos;
  ResultCode result = probe(job, infos);
  if (result >= 0) result = choose_size(job, infos);
  if (result >= 0) {
    choose_speed(job, infos);
    result = start_quantiser(job.quantiser, settings.colours, settings.dither);
  }
  if (result >= 0 && settings.palette == PaletteMode::WHOLE_FLIC) result = gather_palette(job);
  if (result >= 0) result = encode_pass(job);
  // Filled in on failure too, so the report shows how far the encoding got.
  report.width = job.width;
  report.height = job.height;
  report.pictures = job.state.pictures;
  report.frames = job.encoder.frame_count;
  if (result >= 0 && !job.encoder.open) result = ENCODE_NO_FRAMES;
  // Reached on success and failure alike; a step that returned early would skip the release.
  free_fit_scaler(job.scaler);
  free_quantiser(job.quantiser);
  if (result >= 0) result = finish_flic(job.encoder, out);
  // A generic text only fills the gap when no step recorded a more exact one.
  if (result < 0 && report.error.empty()) report.error = status_text(result);
  return result;
}
