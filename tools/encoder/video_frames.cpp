#include "tools/encoder/video_frames.h"

#include <cerrno>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int MAX_SIDE = 32767;
constexpr double FALLBACK_INTERVAL = 1.0 / 25;
// The largest block the FFmpeg libraries may take at once. They size tables from counts in the
// file's headers before reading them: a 2 KB MP4 whose composition table claims 134 million
// entries asked for 1 GB. No video encode can make frames of needs this much in one block (a
// plane of 8192x8192 samples of 16 bits is 128 MiB); a file that asks for more is refused with
// "Cannot allocate memory".
constexpr size_t FFMPEG_BLOCK_MAX = size_t{256} << 20;
// What the FFmpeg libraries' ENOMEM means while they read the headers: nearly always the file
// asking for more than that, seldom the host having none.
const char TOO_LARGE_A_BLOCK[] =
    "not a video that can be read: its headers ask for more than 256 MiB at once, or the memory ran out";

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

ResultCode fail(VideoFrames& v, std::string& error, const std::string& reason) {
  error = reason;
  close_video_frames(v);
  return VIDEO_UNREADABLE;
}

double rate_interval(AVRational rate) { return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0; }

// The decoded frame as RGB at its own size.
bool convert_frame(VideoFrames& v, PngPicture& picture) {
  AVFrame* f = v.frame;
  v.convert = sws_getCachedContext(v.convert, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                   f->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (v.convert == nullptr) return false;
  shape_scaler_picture(v.converted, f->width, f->height);
  uint8_t* planes[4] = {v.converted.bytes.data(), nullptr, nullptr, nullptr};
  int strides[4] = {v.converted.stride, 0, 0, 0};
  if (sws_scale(v.convert, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return false;
  picture = PngPicture{};
  picture.width = f->width;
  picture.height = f->height;
  picture.rgb.resize(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 3);
  copy_out_of_scaler_picture(v.converted, picture.rgb, f->width, 0, 0);
  return true;
}

// Why `frames` pictures of width x height are not taken, or nothing.
std::string size_refusal(int width, int height, uint64_t frames, const InputBudget& budget) {
  if (width > MAX_SIDE || height > MAX_SIDE) return "a video larger than 32767 pixels a side";
  return budget_refusal(budget, width, height, frames);
}

}  // namespace

ResultCode open_video_frames(VideoFrames& v, const std::string& path, std::string& error, int64_t most_pixels,
                             int64_t most_work) {
  v = VideoFrames{};
  v.budget = InputBudget{most_pixels, most_work};
  av_log_set_level(AV_LOG_QUIET);
  av_max_alloc(FFMPEG_BLOCK_MAX);
  int code = avformat_open_input(&v.format, path.c_str(), nullptr, nullptr);
  if (code == AVERROR(ENOMEM)) return fail(v, error, TOO_LARGE_A_BLOCK);
  if (code < 0) return fail(v, error, "not a picture or a video: " + av_text(code));
  // Decoders size their pictures from the stream's headers before they decode one: probing a
  // 78-byte H.264 stream of 80000x1920 pictures took seconds and a GB. The probe's decoders are
  // held to the same number of pixels a picture as ours. One that refuses a size leaves the
  // stream at 0x0, so the sizes the container gave are kept to be checked too.
  const std::string pixels = std::to_string(most_pixels);
  std::vector<AVDictionary*> probe_options(v.format->nb_streams, nullptr);
  std::vector<std::pair<int, int>> container_sizes;
  for (unsigned i = 0; i < v.format->nb_streams; ++i) {
    av_dict_set(&probe_options[i], "max_pixels", pixels.c_str(), 0);
    container_sizes.emplace_back(v.format->streams[i]->codecpar->width, v.format->streams[i]->codecpar->height);
  }
  code = avformat_find_stream_info(v.format, probe_options.empty() ? nullptr : probe_options.data());
  for (AVDictionary*& o : probe_options) av_dict_free(&o);
  if (code == AVERROR(ENOMEM)) return fail(v, error, TOO_LARGE_A_BLOCK);
  if (code < 0) return fail(v, error, "cannot read the video: " + av_text(code));
  const AVCodec* decoder = nullptr;
  v.stream = av_find_best_stream(v.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (v.stream < 0) {
    return fail(v, error, v.stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video in it");
  }
  const AVStream* stream = v.format->streams[v.stream];
  // A container that counts its frames is held to the work they make before one is decoded.
  const uint64_t frames = stream->nb_frames > 0 ? static_cast<uint64_t>(stream->nb_frames) : 1;
  std::string refusal = size_refusal(stream->codecpar->width, stream->codecpar->height, frames, v.budget);
  if (refusal.empty() && static_cast<size_t>(v.stream) < container_sizes.size()) {
    refusal = size_refusal(container_sizes[v.stream].first, container_sizes[v.stream].second, frames, v.budget);
  }
  if (!refusal.empty()) return fail(v, error, refusal);
  v.codec = avcodec_alloc_context3(decoder);
  if (v.codec == nullptr) return fail(v, error, "out of memory");
  code = avcodec_parameters_to_context(v.codec, stream->codecpar);
  v.codec->max_pixels = most_pixels;
  if (code >= 0) code = avcodec_open2(v.codec, decoder, nullptr);
  if (code < 0) return fail(v, error, "cannot start its decoder: " + av_text(code));
  v.packet = av_packet_alloc();
  v.frame = av_frame_alloc();
  if (v.packet == nullptr || v.frame == nullptr) return fail(v, error, "out of memory");
  v.width = v.codec->width;
  v.height = v.codec->height;
  v.time_base = av_q2d(stream->time_base);
  v.interval = rate_interval(stream->avg_frame_rate);
  if (v.interval <= 0) v.interval = rate_interval(stream->r_frame_rate);
  if (v.interval <= 0) v.interval = FALLBACK_INTERVAL;
  // The FFmpeg libraries read pictures too (JPEG, BMP, WebP...) as videos of one frame.
  const std::string format = v.format->iformat->name;
  v.still = format == "image2" || (format.size() > 5 && format.compare(format.size() - 5, 5, "_pipe") == 0);
  return RESULT_SUCCESS;
}

int next_video_frame(VideoFrames& v, PngPicture& picture, double& start, std::string& error) {
  for (;;) {
    int code = avcodec_receive_frame(v.codec, v.frame);
    if (code == 0) {
      int64_t time = v.frame->best_effort_timestamp;
      if (time == AV_NOPTS_VALUE) {
        start = v.decoded * v.interval;
      } else {
        if (!v.started) v.first_time = time;
        start = static_cast<double>(time - v.first_time) * v.time_base;
      }
      v.started = true;
      v.decoded++;
      // A stream may change its size on any frame, past what its header said.
      if (v.frame->width < 1 || v.frame->height < 1 || v.frame->width > MAX_SIDE || v.frame->height > MAX_SIDE) {
        error = "frame " + std::to_string(v.decoded) + " is " + std::to_string(v.frame->width) + "x" +
                std::to_string(v.frame->height) + ", not a size a frame can have (1 to 32767 pixels a side)";
        av_frame_unref(v.frame);
        return -1;
      }
      if (int64_t{v.frame->width} * v.frame->height > v.largest_width * v.largest_height) {
        v.largest_width = v.frame->width;
        v.largest_height = v.frame->height;
      }
      const std::string refusal = budget_refusal(v.budget, v.largest_width, v.largest_height, v.decoded);
      if (!refusal.empty()) {
        error = "frame " + std::to_string(v.decoded) + ": " + refusal;
        av_frame_unref(v.frame);
        return -1;
      }
      // The decoder hides what a frame lacks and says so; the last frame of a stream cut short
      // is such a frame.
      v.last_damaged = v.frame->decode_error_flags != 0 || (v.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
      const bool converted = convert_frame(v, picture);
      av_frame_unref(v.frame);
      if (!converted) {
        error = "cannot convert a frame to RGB";
        return -1;
      }
      return 1;
    }
    if (code == AVERROR_EOF) {
      if (!v.last_damaged) return 0;
      error = "cut short: the video ends inside frame " + std::to_string(v.decoded) +
              ", which could not be decoded whole";
      return -1;
    }
    if (code != AVERROR(EAGAIN)) {
      error = "cannot decode frame " + std::to_string(v.decoded + 1) + ": " + av_text(code);
      return -1;
    }
    if (v.draining) return 0;
    code = av_read_frame(v.format, v.packet);
    if (code == AVERROR_EOF) {
      v.draining = true;
      avcodec_send_packet(v.codec, nullptr);
      continue;
    }
    if (code < 0) {
      error = "cannot read the video: " + av_text(code);
      return -1;
    }
    if (v.packet->stream_index == v.stream) code = avcodec_send_packet(v.codec, v.packet);
    av_packet_unref(v.packet);
    if (code < 0 && code != AVERROR(EAGAIN)) {
      error = "cannot decode frame " + std::to_string(v.decoded + 1) + ": " + av_text(code);
      return -1;
    }
  }
}

void close_video_frames(VideoFrames& v) {
  sws_freeContext(v.convert);
  av_frame_free(&v.frame);
  av_packet_free(&v.packet);
  avcodec_free_context(&v.codec);
  avformat_close_input(&v.format);
  v.convert = nullptr;
  v.converted = ScalerPicture{};
}
