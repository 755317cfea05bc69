#include "tools/video/video_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "frontends/output_folder.h"

// Pictures are stamped in tenths of a millisecond: finer than any two retraces, and a timescale
// every container takes.
constexpr AVRational TIME_BASE = {1, 10000};
constexpr int IO_BUFFER_BYTES = 64 * 1024;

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
  // The video is written under a temporary name beside its own, through the descriptor that
  // made it: the muxer gets an AVIOContext over that descriptor, never a name to open.
  OutputFolder folder;
  TemporaryOutput temp;
  AVIOContext* io = nullptr;
  int io_error = 0;  // errno of the first failed write or seek
  uint64_t finished_bytes = 0;  // the file's length once finished
};

namespace {

// Whole seconds and the remainder are scaled apart, so a long time is never multiplied by 10000 as
// a whole, which could overflow. One and a half seconds gives 10000 + 5000 = 15000; fractions of a
// tick are dropped.
int64_t pts_of(MachineTime time) {
  return static_cast<int64_t>(time / PIT_INPUT_HZ * 10000 + time % PIT_INPUT_HZ * 10000 / PIT_INPUT_HZ);
}

// Keeps only the first failure, since later ones tend to follow from it. A negative code adds
// FFmpeg's own text, 0 leaves the message alone. The result is false, so callers can return it
// directly.
bool fail(VideoWriter& writer, const char* what, int code) {
  if (writer.error.empty()) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0) av_strerror(code, text, sizeof text);
    writer.error = code < 0 ? std::string(what) + " (" + text + ")" : what;
  }
  return false;
}

int write_to_file(void* opaque, uint8_t* data, int size) {
  auto& state = *static_cast<VideoWriterState*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(state.temp.fd, data + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (state.io_error == 0) state.io_error = n < 0 ? errno : ENOSPC;
      return AVERROR(state.io_error);
    }
    done += static_cast<int>(n);
  }
  return size;
}

int64_t seek_in_file(void* opaque, int64_t offset, int whence) {
  auto& state = *static_cast<VideoWriterState*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) {
    struct stat info {};
    return ::fstat(state.temp.fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
  }
  const off_t at = ::lseek(state.temp.fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  if (at < 0) {
    if (state.io_error == 0) state.io_error = errno;
    return AVERROR(errno);
  }
  return at;
}

void free_io(VideoWriterState& state) {
  if (state.io == nullptr) return;
  av_freep(&state.io->buffer);
  avio_context_free(&state.io);
  if (state.format != nullptr) state.format->pb = nullptr;
}

// Frees the contexts; the temporary file goes too unless it became the video.
void free_state(VideoWriterState* state) {
  if (state == nullptr) return;
  sws_freeContext(state->scaler);
  av_frame_free(&state->frame);
  av_packet_free(&state->packet);
  avcodec_free_context(&state->codec);
  free_io(*state);
  if (state->format != nullptr) avformat_free_context(state->format);
  drop_temporary_output(state->temp);
  delete state;
}

// The temporary file, and the muxer's output over its descriptor.
bool open_temporary_video(VideoWriter& writer) {
  VideoWriterState& state = *writer.state;
  if (!open_parent_folder(state.folder, writer.path) ||
      !make_temporary_output(state.folder, file_name_part(writer.path), state.temp)) {
    return fail(writer, (std::string("cannot create the file: ") + std::strerror(errno)).c_str(), 0);
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_BYTES));
  state.io = buffer == nullptr ? nullptr
                               : avio_alloc_context(buffer, IO_BUFFER_BYTES, 1, &state, nullptr, write_to_file,
                                                    seek_in_file);
  if (state.io == nullptr) {
    av_free(buffer);
    return fail(writer, "out of memory", 0);
  }
  state.format->pb = state.io;
  state.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  return true;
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
    // The outer loop runs over our list, so its order decides and not the encoder's: one offering
    // both YUV444P and YUV420P gets YUV420P.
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
    // Neither is a failure: the encoder wants more input, or it has been flushed to its end.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return fail(writer, "the encoder failed", got);
    // The muxer may have replaced the stream's time base when the header was written. With a
    // stream base of 1/1000, stamp 15000 becomes 1500.
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    int wrote = av_interleaved_write_frame(s.format, s.packet);
    if (wrote < 0) return fail(writer, "cannot write the video", wrote);
  }
}

// A null frame starts the flush. Draining after every send keeps the encoder's output from filling
// up and refusing the next frame.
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
  if (!open_temporary_video(writer)) {
    abandon_video_writer(writer);
    return false;
  }
  code = avformat_write_header(state->format, nullptr);
  if (code < 0) {
    fail(writer, "cannot write the video's header", code);
    abandon_video_writer(writer);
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
  // The encoder may still hold the previous picture's buffer; without this, scaling would
  // overwrite it.
  if (av_frame_make_writable(s.frame) < 0) return fail(writer, "out of memory", 0);
  const uint8_t* planes[1] = {rgb};
  // Rows are expected tightly packed, three bytes a pixel with no padding.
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
  if (ok) {
    VideoWriterState& s = *writer.state;
    avio_flush(s.io);
    if (s.io_error != 0 || s.io->error < 0) {
      ok = fail(writer, (std::string("cannot write the video: ") + std::strerror(s.io_error != 0 ? s.io_error : EIO)).c_str(), 0);
    }
    struct stat info {};
    if (ok && ::fstat(s.temp.fd, &info) == 0) s.finished_bytes = static_cast<uint64_t>(info.st_size);
    // A file system that takes the bytes and fails only at the close (NFS, a quota) fails here.
    if (ok && ::close(std::exchange(s.temp.fd, -1)) != 0) {
      ok = fail(writer, (std::string("cannot write the video: ") + std::strerror(errno)).c_str(), 0);
    }
  }
  if (writer.error.empty() && !ok) writer.error = "cannot write the video";
  if (!ok) abandon_video_writer(writer);
  return ok;
}

bool keep_video(VideoWriter& writer) {
  if (writer.state == nullptr) return false;
  const bool kept = keep_temporary_output(writer.state->temp, file_name_part(writer.path));
  if (!kept) writer.error = std::string("cannot put the video in place: ") + std::strerror(errno);
  abandon_video_writer(writer);
  return kept;
}

uint64_t video_bytes_written(const VideoWriter& writer) {
  if (writer.state == nullptr) return 0;
  struct stat info {};
  if (writer.state->temp.fd < 0 || ::fstat(writer.state->temp.fd, &info) != 0) return writer.state->finished_bytes;
  return static_cast<uint64_t>(info.st_size);
}

// The error and path stay readable afterwards, and a second call does nothing.
void abandon_video_writer(VideoWriter& writer) {
  free_state(writer.state);
  writer.state = nullptr;
}
