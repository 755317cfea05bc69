// flictool-video: the only program of the toolkit that decodes videos. flictool opens the file
// and starts this with the file as its standard input and a pipe as its standard output, and
// reads back pictures in the framed stream of tools/encoder/video_stream.h.
//
// A video is a stranger's file read by several hundred decoders of FFmpeg's, so before it reads
// a byte of it this process gives up everything but decoding: a seccomp filter lets it read its
// file, write its pipe, and manage its memory; no open, socket, exec or new thread. No new
// privileges, a bound on its address space and processor time, no core file. What a decoder
// taken over by the file can do then is send wrong bytes, and flictool checks those.
#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/encoder/video_stream.h"
#include "tools/video/video_decoder.h"

#if defined(__SANITIZE_ADDRESS__)
#define READER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define READER_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr int FILE_FD = 0;
constexpr int STREAM_FD = 1;
constexpr int ERROR_FD = 2;
// A whole core for ten minutes: hours of ordinary video at the sizes flictool takes.
constexpr rlim_t READER_CPU_SECONDS = 600;

bool write_all(const void* bytes, size_t size) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(STREAM_FD, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_tag(VideoStreamTag tag) {
  const uint32_t word = tag;
  return write_all(&word, sizeof word);
}

int say_failure(const std::string& reason) {
  const std::string text = reason.substr(0, VIDEO_STREAM_MOST_TEXT);
  const auto length = static_cast<uint32_t>(text.size());
  write_tag(VIDEO_STREAM_FAIL);
  write_all(&length, sizeof length);
  write_all(text.data(), text.size());
  return 1;
}

// A comparison of argument INDEX (libseccomp's SCMP_A0... macros are C compound literals).
scmp_arg_cmp arg(unsigned index, scmp_compare op, uint64_t value, uint64_t second = 0) {
  return scmp_arg_cmp{index, op, value, second};
}

// Allows SYSCALL when its arguments pass the given comparisons.
bool allow(scmp_filter_ctx filter, int syscall, unsigned count = 0, scmp_arg_cmp a = {}, scmp_arg_cmp b = {}) {
  const scmp_arg_cmp args[2] = {a, b};
  return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, syscall, count, args) == 0;
}

bool enter_sandbox(std::string& error) {
  const rlimit no_core = {0, 0};
  const rlimit cpu = {READER_CPU_SECONDS, READER_CPU_SECONDS + 5};
  bool limited = setrlimit(RLIMIT_CORE, &no_core) == 0 && setrlimit(RLIMIT_CPU, &cpu) == 0;
#ifndef READER_UNDER_ASAN
  // AddressSanitizer reserves terabytes of address space for its shadow; its builds go unbounded.
  // Otherwise: 8K UHD pictures in the decoder's own formats, its reference frames, the libraries.
  constexpr rlim_t READER_ADDRESS_SPACE = rlim_t{3} << 30;
  const rlimit memory = {READER_ADDRESS_SPACE, READER_ADDRESS_SPACE};
  limited = limited && setrlimit(RLIMIT_AS, &memory) == 0;
#endif
  if (!limited) {
    error = std::string("cannot limit the reader: ") + std::strerror(errno);
    return false;
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    error = std::string("cannot drop the reader's privileges: ") + std::strerror(errno);
    return false;
  }
  // Anything not named below fails with EPERM: the libraries see an error they handle, where a
  // kill would tell nothing.
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr) {
    error = "cannot make the reader's system call filter";
    return false;
  }
  const scmp_arg_cmp no_exec = arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
  bool made = allow(filter, SCMP_SYS(read), 1, arg(0, SCMP_CMP_EQ, FILE_FD)) &&
              allow(filter, SCMP_SYS(lseek), 1, arg(0, SCMP_CMP_EQ, FILE_FD)) &&
              allow(filter, SCMP_SYS(fstat), 1, arg(0, SCMP_CMP_EQ, FILE_FD)) &&
              allow(filter, SCMP_SYS(newfstatat), 1, arg(0, SCMP_CMP_EQ, FILE_FD)) &&
              allow(filter, SCMP_SYS(write), 1, arg(0, SCMP_CMP_EQ, STREAM_FD)) &&
              allow(filter, SCMP_SYS(write), 1, arg(0, SCMP_CMP_EQ, ERROR_FD)) &&
              allow(filter, SCMP_SYS(mmap), 1, no_exec) && allow(filter, SCMP_SYS(mprotect), 1, no_exec) &&
              allow(filter, SCMP_SYS(munmap)) && allow(filter, SCMP_SYS(mremap)) && allow(filter, SCMP_SYS(brk)) &&
              allow(filter, SCMP_SYS(madvise)) && allow(filter, SCMP_SYS(futex)) &&
              allow(filter, SCMP_SYS(clock_gettime)) && allow(filter, SCMP_SYS(gettimeofday)) &&
              allow(filter, SCMP_SYS(close)) && allow(filter, SCMP_SYS(rt_sigreturn)) &&
              allow(filter, SCMP_SYS(rt_sigprocmask)) && allow(filter, SCMP_SYS(sigaltstack)) &&
              allow(filter, SCMP_SYS(getpid)) &&
              allow(filter, SCMP_SYS(gettid)) && allow(filter, SCMP_SYS(tgkill)) &&
              allow(filter, SCMP_SYS(exit)) && allow(filter, SCMP_SYS(exit_group));
  // The filter's own flag already asks for no new privileges; the explicit call above holds it
  // when the filter cannot be loaded.
  made = made && seccomp_load(filter) == 0;
  seccomp_release(filter);
  if (!made) error = "cannot load the reader's system call filter";
  return made;
}

int read_video(int argc, char** argv) {
  char* end = nullptr;
  char* work_end = nullptr;
  const long long most_pixels = argc == 4 ? std::strtoll(argv[2], &end, 10) : 0;
  const long long most_work = argc == 4 ? std::strtoll(argv[3], &work_end, 10) : 0;
  if (argc != 4 || std::strcmp(argv[1], "decode") != 0 || end == argv[2] || *end != '\0' || most_pixels < 1 ||
      work_end == argv[3] || *work_end != '\0' || most_work < 1) {
    std::fprintf(stderr, "flictool-video: flictool's video reader, not a command (flictool encode uses it)\n");
    return 2;
  }
  // Nothing of the caller's but the file, the pipe and the error stream.
  close_range(3, ~0U, 0);
  const uint32_t version = VIDEO_STREAM_VERSION;
  if (!write_all(VIDEO_STREAM_MAGIC, sizeof VIDEO_STREAM_MAGIC) || !write_all(&version, sizeof version)) return 1;
  std::string error;
  if (!enter_sandbox(error)) return say_failure(error);
  VideoDecoder video;
  if (open_video_decoder(video, FILE_FD, error, InputBudget{most_pixels, most_work}) != 0) return say_failure(error);
  VideoStreamInfo info{video.width, video.height, video.interval, video.still ? 1U : 0U, video.frames};
  if (!write_tag(VIDEO_STREAM_INFO) || !write_all(&info, sizeof info)) return 1;
  DecodedPicture picture;
  double start = 0;
  int result = 0;
  while ((result = next_decoded_frame(video, picture, start, error)) == 1) {
    const auto width = static_cast<uint32_t>(picture.width);
    VideoStreamFrame frame{width, static_cast<uint32_t>(picture.height), width * 3, picture.damaged ? 1U : 0U, start};
    if (!write_tag(VIDEO_STREAM_FRAME) || !write_all(&frame, sizeof frame) ||
        !write_all(picture.rgb.data(), picture.rgb.size())) {
      return 1;
    }
  }
  close_video_decoder(video);
  if (result < 0) return say_failure(error);
  return write_tag(VIDEO_STREAM_END) ? 0 : 1;
}

}  // namespace

// The reader ends without the exit handlers: a sanitizer build's leak check would need threads
// and /proc, which the sandbox has taken away, and the process's memory goes with it anyway.
int main(int argc, char** argv) { std::_Exit(read_video(argc, argv)); }
