#include "tools/video/video_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// Pictures are stamped in tenths of a millisecond: finer than any two retraces, and a timescale
// every container takes.
constexpr AVRational TIME_BASE = {1, 10000};

struct VideoWriterState {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int source_width = 0;
  int source_height = 0;
  int64_t last_pts = -1;
  bool header_written = false;
  bool file_opened = false;
};

namespace {

int64_t pts_of(MachineTime time) {
  return static_cast<int64_t>(time / PIT_INPUT_HZ * 10000 + time % PIT_INPUT_HZ * 10000 / PIT_INPUT_HZ);
}

bool fail(VideoWriter& writer, const char* what, int code) {
  if (writer.error.empty()) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0) av_strerror(code, text, sizeof text);
    writer.error = code < 0 ? std::string(what) + " (" + text + ")" : what;
  }
  return false;
}

void free_state(VideoWriterState* state) {
  if (state == nullptr) return;
  sws_freeContext(state->scaler);
  av_frame_free(&state->frame);
  av_packet_free(&state->packet);
  avcodec_free_context(&state->codec);
  if (state->format != nullptr) {
    if (state->file_opened) avio_closep(&state->format->pb);
    avformat_free_context(state->format);
  }
  delete state;
}

// The encoder for the container: H.264 where it is allowed there, else the container's own; and
// a pixel format of it that true colour converts to without a palette.
const AVCodec* choose_encoder(const AVOutputFormat* format, AVPixelFormat& pixels) {
  const AVCodec* candidates[2] = {nullptr, nullptr};
  if (avformat_query_codec(format, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) == 1) {
    candidates[0] = avcodec_find_encoder(AV_CODEC_ID_H264);
  }
  if (format->video_codec != AV_CODEC_ID_NONE) candidates[1] = avcodec_find_encoder(format->video_codec);
  static const AVPixelFormat WANTED[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_RGB24,
                                         AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB0, AV_PIX_FMT_BGR0};
  for (const AVCodec* codec : candidates) {
    if (codec == nullptr || codec->pix_fmts == nullptr) continue;
    for (AVPixelFormat want : WANTED) {
      for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == want) {
          pixels = want;
          return codec;
        }
      }
    }
  }
  return nullptr;
}

// Hands the encoder's finished packets to the container.
bool drain(VideoWriter& writer) {
  VideoWriterState& s = *writer.state;
  for (;;) {
    int got = avcodec_receive_packet(s.codec, s.packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return fail(writer, "the encoder failed", got);
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    int wrote = av_interleaved_write_frame(s.format, s.packet);
    if (wrote < 0) return fail(writer, "cannot write the video", wrote);
  }
}

bool encode(VideoWriter& writer, const AVFrame* frame) {
  int sent = avcodec_send_frame(writer.state->codec, frame);
  if (sent < 0) return fail(writer, "the encoder failed", sent);
  return drain(writer);
}

}  // namespace

bool open_video_writer(VideoWriter& writer, const std::string& path, VideoSize size) {
  writer = VideoWriter{};
  writer.path = path;
  av_log_set_level(AV_LOG_QUIET);  // every failure is reported in our own one line
  auto* state = new VideoWriterState;
  writer.state = state;
  int code = avformat_alloc_output_context2(&state->format, nullptr, nullptr, path.c_str());
  if (code < 0 || state->format == nullptr) {
    fail(writer, "no video container has this name's ending (try .mp4, .mkv, .webm or .mov)", 0);
    abandon_video_writer(writer);
    return false;
  }
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  const AVCodec* codec = choose_encoder(state->format->oformat, pixels);
  if (codec == nullptr) {
    writer.error = std::string("no encoder here writes true-colour video into ") +
                   state->format->oformat->name + " (try .mp4, .mkv, .webm or .mov)";
    abandon_video_writer(writer);
    return false;
  }
  state->codec = avcodec_alloc_context3(codec);
  state->stream = avformat_new_stream(state->format, nullptr);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (state->codec == nullptr || state->stream == nullptr || state->frame == nullptr ||
      state->packet == nullptr) {
    fail(writer, "out of memory", 0);
    abandon_video_writer(writer);
    return false;
  }
  AVCodecContext* c = state->codec;
  c->width = size.width;
  c->height = size.height;
  c->pix_fmt = pixels;
  c->time_base = TIME_BASE;
  c->framerate = {70086, 1000};  // the refresh rate: what a player may assume between changes
  // The picture is shown at 4:3 whatever its frame: 720x400 has tall pixels.
  av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den, int64_t{4} * size.height,
            int64_t{3} * size.width, 1 << 16);
  c->gop_size = 250;
  if ((state->format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  if (codec->id == AV_CODEC_ID_H264) {
    av_dict_set(&settings, "preset", "veryfast", 0);
    av_dict_set(&settings, "crf", "18", 0);
  }
  code = avcodec_open2(c, codec, &settings);
  av_dict_free(&settings);
  if (code < 0) {
    fail(writer, "cannot start the video encoder", code);
    abandon_video_writer(writer);
    return false;
  }
  state->stream->time_base = TIME_BASE;
  state->stream->sample_aspect_ratio = c->sample_aspect_ratio;
  avcodec_parameters_from_context(state->stream->codecpar, c);
  state->frame->format = c->pix_fmt;
  state->frame->width = c->width;
  state->frame->height = c->height;
  if (av_frame_get_buffer(state->frame, 0) < 0) {
    fail(writer, "out of memory", 0);
    abandon_video_writer(writer);
    return false;
  }
  code = avio_open(&state->format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) {
    fail(writer, "cannot create the file", code);
    abandon_video_writer(writer);
    return false;
  }
  state->file_opened = true;
  code = avformat_write_header(state->format, nullptr);
  if (code < 0) {
    fail(writer, "cannot write the video's header", code);
    abandon_video_writer(writer);
    std::remove(path.c_str());
    return false;
  }
  state->header_written = true;
  return true;
}

bool write_video_picture(VideoWriter& writer, const uint8_t* rgb, int width, int height,
                         MachineTime time) {
  if (!writer.error.empty()) return false;
  VideoWriterState& s = *writer.state;
  int64_t pts = pts_of(time);
  // Two pictures inside one tick of the time base: the later one is what stays up.
  if (pts <= s.last_pts) pts = s.last_pts + 1;
  if (s.scaler == nullptr || width != s.source_width || height != s.source_height) {
    // Whole multiples (mode 13h into 720x400 doubles lines, 1440x1080 from 720x400 does not)
    // stay crisp with the nearest pixel; other sizes are averaged.
    bool whole = s.codec->width % width == 0 && s.codec->height % height == 0;
    sws_freeContext(s.scaler);
    s.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, s.codec->width, s.codec->height,
                              s.codec->pix_fmt, whole ? SWS_POINT : SWS_AREA, nullptr, nullptr,
                              nullptr);
    if (s.scaler == nullptr) return fail(writer, "cannot scale the picture", 0);
    s.source_width = width;
    s.source_height = height;
  }
  if (av_frame_make_writable(s.frame) < 0) return fail(writer, "out of memory", 0);
  const uint8_t* planes[1] = {rgb};
  const int strides[1] = {width * 3};
  sws_scale(s.scaler, planes, strides, 0, height, s.frame->data, s.frame->linesize);
  s.frame->pts = pts;
  s.last_pts = pts;
  if (!encode(writer, s.frame)) return false;
  writer.frames++;
  return true;
}

bool close_video_writer(VideoWriter& writer, MachineTime end) {
  bool ok = writer.error.empty() && writer.state != nullptr;
  if (ok && writer.frames > 0) {
    // The last picture again at the end, so that it is shown for its whole time.
    VideoWriterState& s = *writer.state;
    int64_t pts = pts_of(end);
    if (pts > s.last_pts) {
      s.frame->pts = pts;
      s.last_pts = pts;
      ok = encode(writer, s.frame);
    }
  }
  ok = ok && encode(writer, nullptr);
  if (ok) {
    int code = av_write_trailer(writer.state->format);
    if (code < 0) ok = fail(writer, "cannot finish the video", code);
  }
  if (ok && writer.state->file_opened) {
    int code = avio_closep(&writer.state->format->pb);
    writer.state->file_opened = false;
    if (code < 0) ok = fail(writer, "cannot write the video", code);
  }
  if (writer.error.empty() && !ok) writer.error = "cannot write the video";
  free_state(writer.state);
  writer.state = nullptr;
  return ok;
}

void abandon_video_writer(VideoWriter& writer) {
  free_state(writer.state);
  writer.state = nullptr;
}
