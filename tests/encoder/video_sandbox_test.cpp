// The video reader as a hostile sender of files meets it: inputs that name other files or
// places (a playlist, a DASH manifest, names the FFmpeg libraries would read as protocols or
// image-number patterns) are read as the bytes they hold and refused, and the other file's
// pictures never come back; the decoding process runs under seccomp with no new privileges;
// and the stream it sends back is checked as untrusted input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/encoder/video_frames.h"
#include "tools/encoder/video_stream.h"

namespace {

bool have_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// A fresh folder of the test's own, made the working folder so that relative names work.
class VideoSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    char name[] = "/tmp/glimmer_sandbox_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    ASSERT_EQ(getcwd(previous, sizeof previous), previous);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    if (folder.empty()) return;
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  }
  bool ffmpeg_makes(const std::string& arguments, const std::string& output) {
    return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " '" + output + "'").c_str()) == 0;
  }
  void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string folder;
  char previous[4096] = {};
};

struct Reproducer {
  const char* name;
  const char* input;       // what flictool is given
  const char* contents;    // what the input holds; %s is the other file's full path
  const char* other;       // a real video the input names
};

// Each input names `other`, which the libraries once read into the output.
const Reproducer REPRODUCERS[] = {
    {"hls_playlist", "a.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n%s\n#EXT-X-ENDLIST\n", "other.ts"},
    {"dash_manifest", "a.mpd",
     "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
     "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\"><Period><AdaptationSet mimeType=\"video/mp4\">"
     "<Representation id=\"1\" bandwidth=\"1000\" width=\"64\" height=\"48\"><BaseURL>file://%s</BaseURL>"
     "</Representation></AdaptationSet></Period></MPD>\n",
     "other.mp4"},
    {"concat_protocol", "concat:sub/other.ts", "not a video\n", "sub/other.ts"},
    {"http_with_one_slash", "http:/127.0.0.1:9/other.ts", "not a video\n", "other.ts"},
    {"image_number_pattern", "p%d.bmp", "not a picture\n", "p1.bmp"},
};

TEST_F(VideoSandboxTest, InputsThatNameOtherFilesAreReadAsTheirOwnBytesAndRefused) {
  for (const Reproducer& r : REPRODUCERS) {
    SCOPED_TRACE(r.name);
    const std::string other = r.other;
    const std::string input = r.input;
    for (const std::string& name : {other, input}) {
      if (name.find('/') != std::string::npos) {
        ASSERT_EQ(std::system(("mkdir -p '" + name.substr(0, name.rfind('/')) + "'").c_str()), 0);
      }
    }
    ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 3 -update 1", other));
    std::string contents = r.contents;
    const size_t at = contents.find("%s");
    if (at != std::string::npos) contents.replace(at, 2, folder + "/" + other);
    write(input, contents);
    VideoFrames video;
    std::string error;
    EXPECT_NE(open_video_frames(video, input, error), 0) << "the other file was read: " << video.width << "x" << video.height;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(video.stream, -1);
    EXPECT_EQ(video.reader, -1);
    close_video_frames(video);
  }
}

// The same other file, given itself, is a video: the refusals above are of the naming input.
TEST_F(VideoSandboxTest, AnOrdinaryVideoIsReadThroughTheSandbox) {
  ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=64x48:rate=10 -t 1", "plain.ts"));
  VideoFrames video;
  std::string error;
  ASSERT_EQ(open_video_frames(video, "plain.ts", error), 0) << error;
  PngPicture picture;
  double start = 0;
  int frames = 0;
  int result = 0;
  while ((result = next_video_frame(video, picture, start, error)) == 1) {
    ++frames;
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.rgb.size(), size_t{64} * 48 * 3);
  }
  EXPECT_EQ(result, 0) << error;
  EXPECT_EQ(frames, 10);
  close_video_frames(video);
}

TEST_F(VideoSandboxTest, ALinkIsNotFollowed) {
  ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=64x48:rate=10 -t 1", "plain.ts"));
  ASSERT_EQ(symlink("plain.ts", "link.ts"), 0);
  VideoFrames video;
  std::string error;
  EXPECT_NE(open_video_frames(video, "link.ts", error), 0);
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

std::string status_line(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return line;
  }
  return {};
}

struct ReaderEnd {
  int signal;          // how the reader is ended while it decodes
  const char* reason;  // what `encode` says then
};

// Frames far larger than a pipe holds keep the reader waiting on its first one, alive to be
// looked at; then it is ended as a crash, a processor-time limit or a broken filter ends it
// (an abort: a sanitizer build of the reader would catch a SIGSEGV and report it itself).
TEST_F(VideoSandboxTest, TheDecoderRunsUnderSeccompWithNoNewPrivilegesAndItsEndIsSaid) {
  ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=1280x720:rate=10 -t 1", "large.mp4"));
  const ReaderEnd ends[] = {
      {SIGABRT, "cannot decode: the decoder crashed"},
      {SIGXCPU, "cannot decode: the decoder was stopped (more processor time"},
      {SIGSYS, "cannot decode: the decoder broke its sandbox"},
  };
  for (const ReaderEnd& end : ends) {
    SCOPED_TRACE(end.reason);
    VideoFrames video;
    std::string error;
    ASSERT_EQ(open_video_frames(video, "large.mp4", error), 0) << error;
    ASSERT_GT(video.reader, 0);
    EXPECT_EQ(status_line(video.reader, "Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(status_line(video.reader, "NoNewPrivs"), "NoNewPrivs:\t1");
    ASSERT_EQ(kill(video.reader, end.signal), 0);
    PngPicture picture;
    double start = 0;
    int result = 1;
    while (result == 1) result = next_video_frame(video, picture, start, error);
    EXPECT_EQ(result, -1);
    EXPECT_NE(error.find(end.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    close_video_frames(video);
  }
}

// --- the stream, as a reader taken over by its file could send it ---

std::string bytes_of(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string word(uint32_t w) { return bytes_of(&w, sizeof w); }
std::string start_of_stream() { return bytes_of(VIDEO_STREAM_MAGIC, 4) + word(VIDEO_STREAM_VERSION); }
std::string info(int32_t w, int32_t h, double interval = 0.04, uint32_t frames = 0) {
  VideoStreamInfo i{w, h, interval, 0, frames};
  return word(VIDEO_STREAM_INFO) + bytes_of(&i, sizeof i);
}
std::string frame(uint32_t w, uint32_t h, uint32_t stride, double start, size_t pixels_bytes, uint32_t damaged = 0) {
  VideoStreamFrame f{w, h, stride, damaged, start};
  return word(VIDEO_STREAM_FRAME) + bytes_of(&f, sizeof f) + std::string(pixels_bytes, '\x10');
}

struct StreamCase {
  const char* name;
  std::string bytes;
  const char* reason;  // part of the one line; empty: the stream is good to the end
  int frames;          // pictures taken before the end or the refusal
};

// 16 frames of 2x2 pictures.
const InputBudget BUDGET{int64_t{1} << 20, 64};

// The pictures of N frames of 2x2, each damaged or not as DAMAGED says.
std::string frames_of_2x2(int n, uint32_t damaged = 0) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += frame(2, 2, 6, i * 0.04, 12, damaged);
  return bytes;
}

TEST(VideoStream, EveryByteFromTheReaderIsCheckedBeforeItSizesAnything) {
  const std::string good = start_of_stream() + info(2, 2);
  const std::string cut = "cut short: the video ends inside frame 2, which could not be decoded whole";
  const StreamCase cases[] = {
      {"good", good + frame(2, 2, 6, 0, 12) + word(VIDEO_STREAM_END), "", 1},
      {"wrong_magic", "XXXX" + word(VIDEO_STREAM_VERSION) + info(2, 2), "does not start as one", 0},
      {"wrong_version", bytes_of(VIDEO_STREAM_MAGIC, 4) + word(9) + info(2, 2), "does not start as one", 0},
      {"empty", "", "ends early", 0},
      {"info_too_large", start_of_stream() + info(30000, 30000), "size or rate no video has", 0},
      {"info_rate_nan", start_of_stream() + info(2, 2, std::nan("")), "size or rate no video has", 0},
      {"frame_past_budget", good + frame(32767, 32767, 98301, 0, 0), "size or time", 0},
      {"frame_of_no_width", good + frame(0, 2, 0, 0, 0), "not a size a frame can have", 0},
      {"stride_not_width", good + frame(2, 2, 7, 0, 14), "size or time", 0},
      {"start_infinite", good + frame(2, 2, 6, INFINITY, 12), "size or time", 0},
      {"pixels_cut_short", good + frame(2, 2, 6, 0, 5), "ends early", 0},
      {"no_end", good + frame(2, 2, 6, 0, 12), "ends early", 1},
      {"unknown_record", good + word(0x12345678), "record of no kind", 0},
      {"reason_too_long", good + word(VIDEO_STREAM_FAIL) + word(100000), "a reason of 100000 bytes", 0},
      {"damaged_not_last", good + frame(2, 2, 6, 0, 12, 1) + frame(2, 2, 6, 0.04, 12) + word(VIDEO_STREAM_END), "", 2},
      {"damaged_last", good + frame(2, 2, 6, 0, 12) + frame(2, 2, 6, 0.04, 12, 1) + word(VIDEO_STREAM_END), cut.c_str(), 2},
      {"damaged_neither", good + frame(2, 2, 6, 0, 12, 2), "size or time", 0},
      {"work_all_of_it", good + frames_of_2x2(16) + word(VIDEO_STREAM_END), "", 16},
      {"work_past_at_a_frame", good + frames_of_2x2(17) + word(VIDEO_STREAM_END),
       "frame 17: 17 pictures of 2x2 are 68 pixels to decode, more than the 64 --max-work allows", 16},
      {"work_counted_at_the_largest", good + frame(4, 4, 12, 0, 48) + frames_of_2x2(4) + word(VIDEO_STREAM_END),
       "frame 5: 5 pictures of 4x4 are 80 pixels", 4},
      {"work_past_at_the_start", start_of_stream() + info(2, 2, 0.04, 17),
       "17 pictures of 2x2 are 68 pixels to decode, more than the 64 --max-work allows", 0},
      {"reason_with_controls", good + word(VIDEO_STREAM_FAIL) + word(9) + "bad\x1b[2Jx\n", "bad?[2Jx?", 0},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    char name[] = "/tmp/glimmer_stream_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    VideoFrames video;
    std::string error;
    int frames = 0;
    int result = start_video_stream(video, fd, -1, BUDGET, error) == 0 ? 1 : -1;
    PngPicture picture;
    double start = 0;
    while (result == 1) {
      result = next_video_frame(video, picture, start, error);
      if (result == 1) ++frames;
    }
    close_video_frames(video);
    EXPECT_EQ(frames, c.frames);
    if (*c.reason == '\0') {
      EXPECT_EQ(result, 0) << error;
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

// A reader that stops sending, as a decoder caught in a loop with no processor time of its own
// would (a wait on a lock nobody frees), is taken for hung once it has been silent too long.
TEST(VideoStream, AReaderThatFallsSilentIsTakenForHung) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  const std::string start = start_of_stream() + info(2, 2);
  ASSERT_EQ(::write(ends[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
  VideoFrames video;
  std::string error;
  ASSERT_EQ(start_video_stream(video, ends[0], -1, BUDGET, error, 100), 0) << error;
  PngPicture picture;
  double at = 0;
  EXPECT_EQ(next_video_frame(video, picture, at, error), -1);
  EXPECT_NE(error.find("cannot decode: the decoder sent nothing for 0.1 s (hung)"), std::string::npos) << error;
  close_video_frames(video);
  close(ends[1]);
}

}  // namespace
