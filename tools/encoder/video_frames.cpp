/*
 * Runs the video reader as a child process, with the video as its standard input, and turns the
 * records it writes to a pipe into checked pictures. open_video_frames starts the child and hands
 * the pipe to start_video_stream, which takes the header and INFO; next_video_frame then takes one
 * record a call. Bytes arrive through read_stream, whose failures set `ended` and settle what
 * became of the child. From start_video_stream on, VideoFrames owns pipe and process: a failed
 * start closes them itself, a successful one leaves that to close_video_frames.
 */
#include "tools/encoder/video_frames.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstring>

#include "tools/encoder/helper_path.h"
#include "tools/encoder/video_stream.h"

// POSIX leaves this declaration to the program; the reader is given this environment.
extern char** environ;

namespace {

// Also keeps the 32-bit arithmetic on a checked frame from wrapping: 32767 * 3 is 98301.
constexpr int MAX_SIDE = 32767;

// `reason` may be `error` itself, as most callers pass it; the assignment then changes nothing.
ResultCode fail(VideoFrames& v, std::string& error, const std::string& reason) {
  error = reason;
  close_video_frames(v);
  return VIDEO_UNREADABLE;
}

// What a reader's exit status says, as the user can act on it; empty for a clean exit.
std::string end_reason(int status) {
  // A child ended by a signal has no exit status, so the signal is looked at first.
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // Linux sends SIGXCPU at the soft limit of processor time and SIGKILL at the hard one.
    if (sig == SIGXCPU || sig == SIGKILL) return "cannot decode: the decoder was stopped (more processor time than it may use)";
    // SIGSYS is what a seccomp filter raises for a system call it refuses.
    if (sig == SIGSYS) return "cannot decode: the decoder broke its sandbox";
    return "cannot decode: the decoder crashed (" + std::string(strsignal(sig)) + ")";
  }
  if (WEXITSTATUS(status) != 0) return "cannot decode: the decoder failed (status " + std::to_string(WEXITSTATUS(status)) + ")";
  return {};
}

// Waits for the reader to end and says why it did.
std::string reader_end(VideoFrames& v) {
  if (v.reader < 0) return "the stream ends early";
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(v.reader, &status, 0);
  } while (got < 0 && errno == EINTR);
  // Once reaped, the pid may be given to another process, so it must not be waited for or killed
  // again.
  v.reader = -1;
  if (got < 0) return std::string("cannot follow the reader: ") + std::strerror(errno);
  return end_reason(status);
}

// Breaks the stream off: whatever the reader says afterwards is not listened to. A reader that
// has died already says why better than the stream it cut short.
std::string stream_broken(VideoFrames& v, const std::string& reason) {
  v.ended = true;
  if (v.reader > 0) {
    int status = 0;
    // WNOHANG only asks: a plain wait would last as long as a hung reader does.
    if (waitpid(v.reader, &status, WNOHANG) == v.reader) {
      v.reader = -1;
      std::string end = end_reason(status);
      if (!end.empty()) return end;
    } else {
      // The end is reaped but its text dropped: this SIGKILL would read as the processor time
      // limit.
      kill(v.reader, SIGKILL);
      reader_end(v);
    }
  }
  return "cannot decode: " + reason;
}

// Exactly SIZE bytes of the stream, or a reason why not.
bool read_stream(VideoFrames& v, void* bytes, size_t size, std::string& error) {
  auto* at = static_cast<uint8_t*>(bytes);
  // A pipe hands over what it holds, so a large picture comes in many pieces.
  while (size > 0) {
    pollfd wait = {v.stream, POLLIN, 0};
    // The limit is on each wait, not on the whole read: a slow reader that keeps sending is let go
    // on.
    const int ready = poll(&wait, 1, v.silence_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      char seconds[32] = {};
      std::snprintf(seconds, sizeof seconds, "%g", v.silence_ms / 1000.0);
      error = stream_broken(v, std::string("the decoder sent nothing for ") + seconds + " s (hung)");
      return false;
    }
    // A failed poll becomes a failed read with its errno kept, so both are reported in one place.
    const ssize_t n = ready < 0 ? -1 : ::read(v.stream, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? std::string("cannot read from the decoder: ") + std::strerror(errno)
                                       : "the decoder's stream ends early";
      v.ended = true;
      // A pipe that ends early is often a reader that died, and its status says more: after a
      // crash inside a frame the error names the signal, and only a clean exit leaves "the
      // decoder's stream ends early".
      const std::string end = reader_end(v);
      error = end.empty() ? "cannot decode: " + reason : end;
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The reason in a FAIL record, as printable text on one line.
bool read_failure(VideoFrames& v, std::string& error) {
  uint32_t length = 0;
  if (!read_stream(v, &length, sizeof length, error)) return false;
  // Checked before the text is allocated, as the length is the reader's word.
  if (length == 0 || length > VIDEO_STREAM_MOST_TEXT) {
    error = stream_broken(v, "a reason of " + std::to_string(length) + " bytes from the decoder");
    return false;
  }
  std::string text(length, '\0');
  if (!read_stream(v, text.data(), length, error)) return false;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  v.ended = true;
  const std::string end = v.reader > 0 ? reader_end(v) : std::string();
  // A plain failing status adds nothing to the reason the reader sent, so the text wins; a death
  // by signal replaces it.
  error = end.find("cannot decode: the decoder failed") == 0 || end.empty() ? text : end;
  return true;
}

}  // namespace

std::string video_reader_path() {
#ifndef GLIMMER_READER_BUILT
#define GLIMMER_READER_BUILT ""
#endif
  return helper_path("flictool-video", GLIMMER_READER_BUILT);
}

ResultCode open_video_frames(VideoFrames& v, const std::string& path, std::string& error, int64_t most_pixels,
                             int64_t most_work) {
  // This closes nothing: a video that is still open must go through close_video_frames first.
  v = VideoFrames{};
  // The name is a file's and nothing else; no FIFO may hold the open, no link lead elsewhere.
  const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // With O_NOFOLLOW, open gives ELOOP when the last part of the path is a link.
  if (file < 0) {
    error = errno == ELOOP ? "cannot open: a symbolic link (videos are read from the file itself)"
                           : std::string("cannot open: ") + std::strerror(errno);
    return VIDEO_UNREADABLE;
  }
  struct stat info {};
  // Asked of the descriptor, so the file examined is the file decoded. Setting the flags to 0
  // takes O_NONBLOCK off again before the reader inherits it.
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(file, F_SETFL, 0) != 0) {
    error = "cannot open: not a regular file";
    ::close(file);
    return VIDEO_UNREADABLE;
  }
  const std::string reader = video_reader_path();
  int pipe_ends[2] = {-1, -1};
  // Both ends close on exec, so the child keeps only the copies made by dup2 below.
  if (reader.empty() || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    error = reader.empty() ? "cannot decode: flictool-video, the video reader, is not installed beside flictool"
                           : std::string("cannot decode: ") + std::strerror(errno);
    ::close(file);
    return VIDEO_UNREADABLE;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, file, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  const std::string pixels = std::to_string(most_pixels);
  const std::string work = std::to_string(most_work);
  // No file name is passed: the reader has the open file as descriptor 0.
  char* argv[] = {const_cast<char*>("flictool-video"), const_cast<char*>("decode"), const_cast<char*>(pixels.c_str()),
                  const_cast<char*>(work.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, reader.c_str(), &actions, nullptr, argv, environ);
  // The child has its own copies now. The write end must be closed here, or the pipe would never
  // report its end while this process held it open.
  posix_spawn_file_actions_destroy(&actions);
  ::close(file);
  ::close(pipe_ends[1]);
  // posix_spawn returns the error number; errno is not where it is told.
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    error = "cannot decode: cannot start " + reader + ": " + std::strerror(spawned);
    return VIDEO_UNREADABLE;
  }
  return start_video_stream(v, pipe_ends[0], child, InputBudget{most_pixels, most_work}, error);
}

ResultCode start_video_stream(VideoFrames& v, int stream, pid_t reader, const InputBudget& budget, std::string& error,
                              int silence_ms) {
  v = VideoFrames{};
  // Set before the first read, since read_stream waits by these and settles the reader through
  // them.
  v.silence_ms = silence_ms;
  v.stream = stream;
  v.reader = reader;
  v.budget = budget;
  char magic[sizeof VIDEO_STREAM_MAGIC] = {};
  uint32_t version = 0;
  uint32_t tag = 0;
  if (!read_stream(v, magic, sizeof magic, error) || !read_stream(v, &version, sizeof version, error)) {
    return fail(v, error, error);
  }
  if (std::memcmp(magic, VIDEO_STREAM_MAGIC, sizeof magic) != 0 || version != VIDEO_STREAM_VERSION) {
    return fail(v, error, stream_broken(v, "the decoder's stream does not start as one"));
  }
  if (!read_stream(v, &tag, sizeof tag, error)) return fail(v, error, error);
  if (tag == VIDEO_STREAM_FAIL) {
    // `error` is set whether or not the record could be read whole, so the result is not needed.
    read_failure(v, error);
    return fail(v, error, error);
  }
  VideoStreamInfo info{};
  if (tag != VIDEO_STREAM_INFO) return fail(v, error, stream_broken(v, "the decoder's stream has no size first"));
  if (!read_stream(v, &info, sizeof info, error)) return fail(v, error, error);
  // Sizes of 0 are a stream that tells them only with its first frame.
  if (info.width < 0 || info.height < 0 || info.width > MAX_SIDE || info.height > MAX_SIDE ||
      static_cast<int64_t>(info.width) * info.height > budget.most_pixels || !std::isfinite(info.interval) ||
      info.interval <= 0 || info.interval > 3600 || info.still > 1) {
    return fail(v, error, stream_broken(v, "the decoder gave a size or rate no video has"));
  }
  // The reader holds a counted video to the work budget before its first frame; one that sends
  // such a video all the same is not believed.
  const std::string refusal = budget_refusal(budget, info.width, info.height, info.frames > 0 ? info.frames : 1);
  // A container without a count was tested as one frame; next_video_frame holds its frames to the
  // budget as they come.
  if (!refusal.empty()) return fail(v, error, stream_broken(v, refusal));
  // What the stream announces; each frame brings its own size, which is not compared with this
  // one.
  v.width = info.width;
  v.height = info.height;
  v.interval = info.interval;
  v.still = info.still == 1;
  return RESULT_SUCCESS;
}

int next_video_frame(VideoFrames& v, PngPicture& picture, double& start, std::string& error) {
  // Every failure below sets `ended` too, so -1 comes once and later calls give 0: the caller must
  // remember it.
  if (v.ended) return 0;
  uint32_t tag = 0;
  if (!read_stream(v, &tag, sizeof tag, error)) return -1;
  if (tag == VIDEO_STREAM_END) {
    v.ended = true;
    // END alone is not enough: a reader that then crashes or exits with a failure makes the video
    // an error.
    error = v.reader > 0 ? reader_end(v) : std::string();
    // The decoder hides what a frame lacks and says so; the last frame of a stream cut short is
    // such a frame.
    if (error.empty() && v.last_damaged) {
      error = "cut short: the video ends inside frame " + std::to_string(v.decoded) +
              ", which could not be decoded whole";
    }
    return error.empty() ? 0 : -1;
  }
  if (tag == VIDEO_STREAM_FAIL) {
    read_failure(v, error);
    return -1;
  }
  VideoStreamFrame frame{};
  if (tag != VIDEO_STREAM_FRAME) {
    error = stream_broken(v, "the decoder's stream holds a record of no kind it has");
    return -1;
  }
  if (!read_stream(v, &frame, sizeof frame, error)) return -1;
  // Everything is checked before a byte is allocated for it.
  if (frame.width < 1 || frame.height < 1 || frame.width > MAX_SIDE || frame.height > MAX_SIDE) {
    error = "frame " + std::to_string(v.decoded + 1) + " is " + std::to_string(frame.width) + "x" +
            std::to_string(frame.height) + ", not a size a frame can have (1 to 32767 pixels a side)";
    // Called to stop the reader; its text is dropped for the one that names the frame.
    stream_broken(v, error);
    return -1;
  }
  if (static_cast<int64_t>(frame.width) * frame.height > v.budget.most_pixels || frame.stride != frame.width * 3 ||
      !std::isfinite(frame.start) || frame.damaged > 1) {
    error = stream_broken(v, "frame " + std::to_string(v.decoded + 1) + " is of a size or time no frame of it can have");
    return -1;
  }
  // The work is counted at the largest picture so far: a stream cannot shrink a frame to make
  // the ones before it cost less.
  if (int64_t{frame.width} * frame.height > v.largest_width * v.largest_height) {
    // The two sides are kept as a pair from one picture. Separate maxima of 4000x100 and 100x4000
    // would count 16,000,000 pixels where neither has more than 400,000.
    v.largest_width = frame.width;
    v.largest_height = frame.height;
  }
  // Widened before the 1 is added, so the count cannot wrap to 0.
  const std::string refusal = budget_refusal(v.budget, v.largest_width, v.largest_height, uint64_t{v.decoded} + 1);
  if (!refusal.empty()) {
    error = "frame " + std::to_string(v.decoded + 1) + ": " + refusal;
    stream_broken(v, error);
    return -1;
  }
  // The caller's picture is untouched until the frame has passed the checks; if the read below
  // fails it is left partly filled.
  picture = PngPicture{};
  picture.width = static_cast<int>(frame.width);
  picture.height = static_cast<int>(frame.height);
  picture.rgb.resize(static_cast<size_t>(frame.stride) * frame.height);
  if (!read_stream(v, picture.rgb.data(), picture.rgb.size(), error)) return -1;
  start = frame.start;
  // Overwritten by each frame, so only damage to the last one counts: with 100 frames, a damaged
  // frame 40 passes and a damaged frame 100 is an error at END.
  v.last_damaged = frame.damaged == 1;
  v.decoded++;
  return 1;
}

void close_video_frames(VideoFrames& v) {
  if (v.stream >= 0) ::close(v.stream);
  v.stream = -1;
  if (v.reader > 0) {
    // Killed before the wait, which would otherwise last until the reader finished. One that has
    // already exited keeps its pid until reaped, so the signal reaches no other process.
    kill(v.reader, SIGKILL);
    reader_end(v);
  }
  v.reader = -1;
}
