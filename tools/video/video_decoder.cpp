#include "tools/video/video_decoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

// MP4/MOV, Matroska/WebM, AVI, MPEG-TS/PS and elementary streams, Ogg, FLV, animated GIF/PNG and
// WebP, and the still pictures the libraries read as one-frame videos through a single stream.
const char VIDEO_CONTAINERS[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,mpeg,mpegvideo,h264,hevc,m4v,ogg,flv,gif,apng,webp_pipe,"
    "jpeg_pipe,bmp_pipe,tiff_pipe,png_pipe,gif_pipe,qoi_pipe,ivf,nut,yuv4mpegpipe";

namespace {

constexpr int MAX_SIDE = 32767;
constexpr double FALLBACK_INTERVAL = 1.0 / 25;
constexpr int IO_BLOCK = 64 * 1024;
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

int fail(VideoDecoder& v, std::string& error, const std::string& reason) {
  error = reason;
  close_video_decoder(v);
  return -1;
}

double rate_interval(AVRational rate) { return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0; }

int read_file(void* opaque, uint8_t* bytes, int size) {
  const int fd = static_cast<VideoDecoder*>(opaque)->fd;
  for (;;) {
    const ssize_t n = ::read(fd, bytes, static_cast<size_t>(size));
    if (n > 0) return static_cast<int>(n);
    if (n == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

int64_t seek_file(void* opaque, int64_t offset, int whence) {
  const int fd = static_cast<VideoDecoder*>(opaque)->fd;
  if (whence == AVSEEK_SIZE) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
  }
  const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// Every file a demuxer would open besides the one it was given: a playlist's segments, a DASH
// manifest's BaseURL, a QuickTime reference, an image sequence's next number.
int open_nothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// The decoded frame as packed RGB at its own size.
bool convert_frame(VideoDecoder& v, DecodedPicture& picture) {
  AVFrame* f = v.frame;
  v.convert = sws_getCachedContext(v.convert, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                   f->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (v.convert == nullptr) return false;
  // The scaler writes whole aligned blocks: rows of its own stride, and a margin past the end.
  const size_t row = static_cast<size_t>(f->width) * 3;
  const int stride = FFALIGN(static_cast<int>(row), 64);
  picture.rgb.resize(static_cast<size_t>(stride) * static_cast<size_t>(f->height) + 64);
  uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  if (sws_scale(v.convert, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return false;
  for (int y = 1; y < f->height; ++y) {
    std::memmove(picture.rgb.data() + row * static_cast<size_t>(y),
                 picture.rgb.data() + static_cast<size_t>(stride) * static_cast<size_t>(y), row);
  }
  picture.rgb.resize(row * static_cast<size_t>(f->height));
  picture.width = f->width;
  picture.height = f->height;
  return true;
}

// Why `frames` pictures of width x height are not taken, or nothing.
std::string size_refusal(int width, int height, uint64_t frames, const InputBudget& budget) {
  if (width > MAX_SIDE || height > MAX_SIDE) return "a video larger than 32767 pixels a side";
  return budget_refusal(budget, width, height, frames);
}

}  // namespace

int open_video_decoder(VideoDecoder& v, int fd, std::string& error, const InputBudget& budget) {
  const int64_t most_pixels = budget.most_pixels;
  v = VideoDecoder{};
  v.fd = fd;
  av_log_set_level(AV_LOG_QUIET);
  av_max_alloc(FFMPEG_BLOCK_MAX);
  auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BLOCK));
  if (buffer != nullptr) v.io = avio_alloc_context(buffer, IO_BLOCK, 0, &v, read_file, nullptr, seek_file);
  if (v.io == nullptr) {
    av_free(buffer);
    return fail(v, error, "out of memory");
  }
  v.format = avformat_alloc_context();
  if (v.format == nullptr) return fail(v, error, "out of memory");
  v.format->pb = v.io;
  v.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  v.format->io_open = open_nothing;
  v.format->format_whitelist = av_strdup(VIDEO_CONTAINERS);
  // No protocol at all: the one file comes through `io`.
  v.format->protocol_whitelist = av_strdup("none");
  if (v.format->format_whitelist == nullptr || v.format->protocol_whitelist == nullptr) {
    return fail(v, error, "out of memory");
  }
  // The kind is told by the bytes alone (a name would bring in the image-sequence reader), and
  // named in the refusal, so that a playlist is said to be one.
  const AVInputFormat* kind = nullptr;
  int code = av_probe_input_buffer2(v.io, &kind, "", nullptr, 0, 0);
  if (code == AVERROR(ENOMEM)) return fail(v, error, TOO_LARGE_A_BLOCK);
  if (code < 0 || kind == nullptr) return fail(v, error, "not a picture or a video: " + av_text(code));
  if (av_match_list(kind->name, VIDEO_CONTAINERS, ',') <= 0) {
    return fail(v, error, std::string("a file of the kind \"") + kind->name +
                              "\", not a video container flictool reads (MP4, MOV, Matroska, WebM, AVI, "
                              "MPEG-TS/PS, Ogg, FLV, animated GIF/PNG/WebP)");
  }
  code = avformat_open_input(&v.format, "", kind, nullptr);
  if (code == AVERROR(ENOMEM)) return fail(v, error, TOO_LARGE_A_BLOCK);
  if (code < 0) {
    // avformat_open_input frees the context it could not open with.
    v.format = nullptr;
    return fail(v, error, "not a picture or a video: " + av_text(code));
  }
  // Decoders size their pictures from the stream's headers before they decode one: probing a
  // 78-byte H.264 stream of 80000x1920 pictures took seconds and a GB. The probe's decoders are
  // held to the same number of pixels a picture as ours, on one thread (the sandbox starts none).
  // One that refuses a size leaves the stream at 0x0, so the sizes the container gave are kept
  // to be checked too.
  const std::string pixels = std::to_string(most_pixels);
  std::vector<AVDictionary*> probe_options(v.format->nb_streams, nullptr);
  std::vector<std::pair<int, int>> container_sizes;
  for (unsigned i = 0; i < v.format->nb_streams; ++i) {
    av_dict_set(&probe_options[i], "max_pixels", pixels.c_str(), 0);
    av_dict_set(&probe_options[i], "threads", "1", 0);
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
  v.frames = stream->nb_frames > 0 && stream->nb_frames <= UINT32_MAX ? static_cast<uint32_t>(stream->nb_frames) : 0;
  std::string refusal = size_refusal(stream->codecpar->width, stream->codecpar->height, frames, budget);
  if (refusal.empty() && static_cast<size_t>(v.stream) < container_sizes.size()) {
    refusal = size_refusal(container_sizes[v.stream].first, container_sizes[v.stream].second, frames, budget);
  }
  if (!refusal.empty()) return fail(v, error, refusal);
  v.codec = avcodec_alloc_context3(decoder);
  if (v.codec == nullptr) return fail(v, error, "out of memory");
  code = avcodec_parameters_to_context(v.codec, stream->codecpar);
  v.codec->max_pixels = most_pixels;
  v.codec->thread_count = 1;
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
  v.still = format.size() > 5 && format.compare(format.size() - 5, 5, "_pipe") == 0;
  return 0;
}

int next_decoded_frame(VideoDecoder& v, DecodedPicture& picture, double& start, std::string& error) {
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
      // The decoder hides what a frame lacks and says so; the last frame of a stream cut short
      // is such a frame.
      picture.damaged = v.frame->decode_error_flags != 0 || (v.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
      const bool converted = convert_frame(v, picture);
      av_frame_unref(v.frame);
      if (!converted) {
        error = "cannot convert a frame to RGB";
        return -1;
      }
      return 1;
    }
    if (code == AVERROR_EOF) return 0;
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

void close_video_decoder(VideoDecoder& v) {
  sws_freeContext(v.convert);
  av_frame_free(&v.frame);
  av_packet_free(&v.packet);
  avcodec_free_context(&v.codec);
  avformat_close_input(&v.format);
  if (v.io != nullptr) av_freep(&v.io->buffer);
  avio_context_free(&v.io);
  v.convert = nullptr;
}
