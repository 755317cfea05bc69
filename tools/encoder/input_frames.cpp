/*
 * Gives the encoder one way to pull pictures from a PNG, a GIF or a video. Opening settles the
 * kind once and stores it in the record, and the later calls to fetch frames switch on that stored
 * kind, so a successful open has to come first. A PNG is decoded whole at opening and handed out
 * once, while the other two kinds hand over a frame per call from their own readers.
 */
#include "tools/encoder/input_frames.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Ignores case, so "A.PNG" matches ".png": the comparison starts at 5 - 4 = 1. The length test
// comes first because a shorter text would put that start before the string.
bool ends_with(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// A flic's type word, at byte 4 of its header: FLI AF11h, FLC AF12h.
bool is_flic(const unsigned char* bytes, size_t n) {
  // The word is stored low byte first, so AF11h lies in the file as 11 AF.
  return n >= 6 && bytes[5] == 0xAF && (bytes[4] == 0x11 || bytes[4] == 0x12);
}

// The kind the first bytes say, or the name when they say nothing the readers know.
InputKind kind_of(const std::string& path, bool& flic) {
  unsigned char bytes[8] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened or is very short leaves n small; the length tests then fail and
  // the name decides.
  const size_t n = file != nullptr ? std::fread(bytes, 1, sizeof bytes, file) : 0;
  if (file != nullptr) std::fclose(file);
  flic = is_flic(bytes, n);
  // Contents outrank the name: a GIF called x.png is read as a GIF.
  if (n >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return InputKind::PNG;
  if (n >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0)) return InputKind::GIF;
  if (ends_with(path, ".png")) return InputKind::PNG;
  if (ends_with(path, ".gif")) return InputKind::GIF;
  return InputKind::VIDEO;
}

}  // namespace

ResultCode open_input_frames(InputFrames& input, const std::string& path, std::string& error,
                             const InputBudget& budget) {
  input = InputFrames{};
  input.path = path;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return PNG_UNREADABLE;
  }
  // Only a regular file: a FIFO would block the open, a folder reads as nothing.
  if (!S_ISREG(info.st_mode)) {
    error = std::string("cannot open: ") + (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return PNG_UNREADABLE;
  }
  bool flic = false;
  input.kind = kind_of(path, flic);
  if (flic) {
    // The FFmpeg libraries would read it, but a flic's frames are this toolkit's own business:
    // `flictool frames` gives them as pictures.
    error = "a flic is not an input (flictool frames turns it into PNG pictures)";
    return INPUT_UNKNOWN;
  }
  ResultCode result = RESULT_SUCCESS;
  switch (input.kind) {
    case InputKind::PNG:
      result = read_png_picture(path, input.still, error, budget);
      input.width = input.still.width;
      input.height = input.still.height;
      break;
    case InputKind::GIF:
      result = open_gif_frames(input.gif, path, error, budget);
      // Codes of zero and up count as success; after a failure the size and interval keep their
      // zeros.
      if (result >= 0) {
        input.width = input.gif.screen_width;
        input.height = input.gif.screen_height;
        input.interval = gif_frame_interval(input.gif);
      }
      break;
    case InputKind::VIDEO:
      result = open_video_frames(input.video, path, error, budget.most_pixels, budget.most_work);
      if (result >= 0) {
        input.interval = input.video.still ? 0 : input.video.interval;
        input.width = input.video.width;
        input.height = input.video.height;
      }
      break;
  }
  return result;
}

int next_input_frame(InputFrames& input, PngPicture& picture, double& start, double& duration, std::string& error) {
  switch (input.kind) {
    case InputKind::PNG:
      // The second call ends the input, since a still has one picture to give.
      if (input.still_given) return 0;
      input.still_given = true;
      picture = input.still;
      start = 0;
      duration = 0;
      return 1;
    case InputKind::GIF: return next_gif_frame(input.gif, picture, start, duration);
    case InputKind::VIDEO:
      // The video reader supplies only the start, so each frame is given the interval fixed at
      // opening.
      duration = input.interval;
      return next_video_frame(input.video, picture, start, error);
  }
  return 0;
}

void close_input_frames(InputFrames& input) {
  close_gif_frames(input.gif);
  close_video_frames(input.video);
}
