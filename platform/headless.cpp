/*
 * Fills a front-end's callbacks, which share one recorder as their state. Each retrace captures
 * the screen, renders it only when it differs from the last capture, and feeds the stills and the
 * video pipe from that one kept picture. Machine events go to the log, console bytes also to the
 * transcript or standard output. Standard input is read both at a wait for a key and during a
 * real-time wait. Open the recorder before taking its front-end, which looks at the options, and
 * close it while the machine still exists, because the last text screen is read from its memory.
 */
#include "platform/headless.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/png_write.h"
#include "platform/real_time.h"

namespace {

// Raw video carries no frame headers, so this size must agree with the 720x400 in open_video_pipe;
// otherwise ffmpeg would cut the stream at the wrong places.
constexpr int VIDEO_WIDTH = TEXT_PICTURE_WIDTH;
constexpr int VIDEO_HEIGHT = TEXT_PICTURE_HEIGHT;

HeadlessRecorder& recorder_of(void* state) { return *static_cast<HeadlessRecorder*>(state); }

std::string join(const std::string& dir, const char* name) { return dir + "/" + name; }

// Like mkdir -p: the folder and any missing parents.
bool make_dir(const std::string& path) {
  // The search starts at 1 so that the leading slash of an absolute path does not give an empty
  // parent. For "a/b/c" the loop makes "a" and "a/b", and the last line makes "a/b/c".
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string parent = path.substr(0, slash);
    if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

void append_cp437_utf8(std::string& out, uint8_t ch) {
  char bytes[4];
  int n = cp437_to_utf8(ch, bytes);
  out.append(bytes, static_cast<size_t>(n));
}

// Console bytes as a JSON string: code page 437 to UTF-8, control bytes escaped.
void append_json_text(std::string& out, const uint8_t* data, size_t size) {
  out += '"';
  for (size_t i = 0; i < size; ++i) {
    uint8_t ch = data[i];
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", ch);
      out += escape;
    } else if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      append_cp437_utf8(out, ch);
    }
  }
  out += '"';
}

void write_event(HeadlessRecorder& recorder, const MachineEvent& event) {
  if (recorder.events == nullptr) return;
  std::string line;
  char head[96];
  // The head leaves the JSON object open after "event":, so each case below has to supply the
  // event's name and the closing brace.
  std::snprintf(head, sizeof head, "{\"t_ms\":%.3f,\"event\":", ms_from_clocks_exact(event.time));
  line += head;
  char tail[96];
  switch (event.kind) {
    case MachineEventKind::MODE:
      std::snprintf(tail, sizeof tail, "\"mode\",\"mode\":%u}", event.value);
      line += tail;
      break;
    case MachineEventKind::DAC:
      line += "\"dac\",\"values\":[";
      for (size_t i = 0; i < event.size; ++i) {
        if (i > 0) line += ',';
        line += std::to_string(event.data[i]);
      }
      line += "]}";
      break;
    case MachineEventKind::KEY:
      // The Enter code 0x1C0D is logged as code 7181, scan 28, char 13.
      std::snprintf(tail, sizeof tail, "\"key\",\"code\":%u,\"scan\":%u,\"char\":%u}", event.value,
                    event.value >> 8, event.value & 0xFF);
      line += tail;
      break;
    case MachineEventKind::CONSOLE:
      line += "\"console\",\"text\":";
      append_json_text(line, event.data, event.size);
      line += '}';
      break;
    case MachineEventKind::FRAME:
      std::snprintf(tail, sizeof tail, "\"frame\",\"frame\":%u}", event.value);
      line += tail;
      break;
    case MachineEventKind::EXIT:
      std::snprintf(tail, sizeof tail, "\"exit\",\"status\":%u}", event.value);
      line += tail;
      break;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), recorder.events);
}

void write_plain_console(const MachineEvent& event) {
  std::string text;
  for (size_t i = 0; i < event.size; ++i) {
    uint8_t ch = event.data[i];
    if (ch == '\r') continue;  // the host's line end is LF alone
    if (ch < 0x80) {
      text += static_cast<char>(ch);
    } else {
      append_cp437_utf8(text, ch);
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A prompt may end without a line feed, and a buffered stdout would hold it back while the
  // program waits for a key.
  std::fflush(stdout);
}

void on_event(Machine&, void* state, const MachineEvent& event) {
  HeadlessRecorder& recorder = recorder_of(state);
  write_event(recorder, event);
  if (event.kind == MachineEventKind::CONSOLE) {
    if (recorder.transcript != nullptr) std::fwrite(event.data, 1, event.size, recorder.transcript);
    if (recorder.options.plain_console) write_plain_console(event);
  }
}

void write_still(HeadlessRecorder& recorder, MachineTime time) {
  char name[64];
  // The name is the machine time in microseconds, padded to ten digits so that sorting by name
  // sorts by time. Half a second gives 0000500000.png. Multiplying before dividing keeps the
  // fraction of a second.
  std::snprintf(name, sizeof name, "/stills/%010llu.png",
                static_cast<unsigned long long>(time * 1000000 / PIT_INPUT_HZ));
  std::string path = recorder.options.output_dir + name;
  write_png_rgb(path.c_str(), recorder.picture.width, recorder.picture.height,
                recorder.picture.rgb.data(), true);
  recorder.stills_written++;
}

// Scales the picture onto the video's fixed frame (nearest neighbour; mode 13h doubles lines).
void write_video_frame(HeadlessRecorder& recorder) {
  const ScreenPicture& picture = recorder.picture;
  std::vector<uint8_t>& frame = recorder.video_frame;
  frame.resize(size_t(VIDEO_WIDTH) * VIDEO_HEIGHT * 3);
  for (int y = 0; y < VIDEO_HEIGHT; ++y) {
    // Integer division keeps sy below the picture's height. With 400 video rows and a picture 200
    // high, rows 0 and 1 both take source row 0 and row 399 takes row 199.
    int sy = y * picture.height / VIDEO_HEIGHT;
    for (int x = 0; x < VIDEO_WIDTH; ++x) {
      int sx = x * picture.width / VIDEO_WIDTH;
      std::memcpy(&frame[(size_t(y) * VIDEO_WIDTH + x) * 3],
                  &picture.rgb[(size_t(sy) * picture.width + sx) * 3], 3);
    }
  }
  std::fwrite(frame.data(), 1, frame.size(), recorder.video);
}

void on_retrace(Machine& machine, void* state) {
  HeadlessRecorder& recorder = recorder_of(state);
  bool want_stills = recorder.options.stills && !recorder.options.output_dir.empty();
  // Without stills or video nothing uses the picture, so the costly capture is skipped.
  if (!want_stills && recorder.video == nullptr) return;
  ScreenState now;
  capture_screen_state(machine, machine.retraces, now);
  bool changed = !recorder.have_last || !same_screen_state(now, recorder.last_state);
  if (changed) {
    render_screen_state(now, recorder.picture);
    if (want_stills) write_still(recorder, machine.clock.now);
    // Moved only after rendering, which still reads the state; the move empties it.
    recorder.last_state = std::move(now);
    recorder.have_last = true;
  }
  // Unchanged pictures are written again too: the pipe has a fixed frame rate and no time stamps,
  // so a skipped frame would shorten the video.
  if (recorder.video != nullptr) write_video_frame(recorder);
}

// Bytes from standard input as typed keys.
bool read_stdin_keys(Machine& machine, HeadlessRecorder& recorder, int timeout_ms) {
  if (recorder.stdin_done) return false;
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return false;
  uint8_t bytes[64];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  // A read error counts as the end of input as well. The flag stops further polls, which at end of
  // file would return at once instead of waiting.
  if (n <= 0) {
    recorder.stdin_done = true;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) {
    uint16_t code = bios_code_for_ascii(bytes[i]);
    // A byte the keyboard cannot type goes in as a bare character with scan code 0, such as 0xE9
    // as 0x00E9.
    if (code == 0) code = bytes[i];
    machine_push_key(machine, code);
  }
  return true;
}

bool supply_key(Machine& machine, void* state) {
  HeadlessRecorder& recorder = recorder_of(state);
  if (!recorder.options.keys_from_stdin) return false;
  if (read_stdin_keys(machine, recorder, 0)) return true;
  // Tested after the read, which may just have set the flag, so the call that meets the end of
  // input already types Enter.
  if (!recorder.stdin_done) return false;
  // Nobody can type any more: let the show go on to its end.
  machine_push_key(machine, KEY_ENTER);
  return true;
}

void on_sound_sample(Machine&, void* state, MachineTime, uint8_t sample, bool) {
  write_wav_sample(recorder_of(state).wav, sample);
}

// May return before wake_ns when keys arrive, so that the machine can act on them at once.
void wait_real(Machine& machine, void* state, int64_t wake_ns) {
  HeadlessRecorder& recorder = recorder_of(state);
  if (recorder.options.keys_from_stdin && !recorder.stdin_done) {
    int64_t left = wake_ns - steady_now_ns();
    // A time well past would give poll a negative timeout, which means waiting without limit.
    if (left <= 0) return;
    // Rounded up: 1200000 ns left become 2 ms. Rounding down would wake too early and turn the
    // last fraction of a millisecond into a busy loop.
    int timeout_ms = static_cast<int>((left + 999999) / 1000000);
    if (read_stdin_keys(machine, recorder, timeout_ms)) return;
    // The poll has used up the time. If input ended instead, poll came back early and the rest is
    // slept below.
    if (!recorder.stdin_done) return;
  }
  sleep_until_ns(wake_ns);
}

FILE* open_video_pipe(const std::string& path) {
  std::string command =
      "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -video_size 720x400 "
      "-framerate 70086/1000 -i - -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p "
      "-aspect 4:3 '";
  // popen hands the command to a shell, so the path stands in single quotes. A quote inside it
  // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path) {
    if (c == '\'') {
      command += "'\\''";
    } else {
      command += c;
    }
  }
  command += "'";
  return popen(command.c_str(), "w");
}

}  // namespace

// Starts by clearing the recorder without closing anything, so pass one that is not open, and
// never its own options member as options. After a failure, files already opened stay in the
// recorder for close_headless_recorder.
bool open_headless_recorder(HeadlessRecorder& recorder, const HeadlessOptions& options) {
  recorder = HeadlessRecorder{};
  recorder.options = options;
  const std::string& dir = options.output_dir;
  if (!dir.empty()) {
    if (!make_dir(dir) || (options.stills && !make_dir(join(dir, "stills")))) {
      std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
      return false;
    }
    recorder.transcript = std::fopen(join(dir, "transcript.bin").c_str(), "wb");
    recorder.events = std::fopen(join(dir, "events.jsonl").c_str(), "wb");
    if (recorder.transcript == nullptr || recorder.events == nullptr) {
      std::fprintf(stderr, "cannot write into %s: %s\n", dir.c_str(), std::strerror(errno));
      return false;
    }
  }
  if (!options.video_path.empty()) {
    recorder.video = open_video_pipe(options.video_path);
    if (recorder.video == nullptr) {
      std::fprintf(stderr, "cannot start ffmpeg for %s\n", options.video_path.c_str());
      return false;
    }
  }
  if (!options.wav_path.empty() &&
      !open_wav_writer(recorder.wav, options.wav_path, options.wav_rate_hz)) {
    return false;
  }
  return true;
}

// The front-end keeps a pointer to the recorder, which must stay in place while the machine uses
// it. poll_input stays null, so on the virtual clock wait_for_key ends the program when neither a
// script nor supply_key has a key.
Frontend headless_frontend(HeadlessRecorder& recorder) {
  Frontend frontend{};
  frontend.state = &recorder;
  frontend.on_retrace = on_retrace;
  frontend.supply_key = supply_key;
  frontend.wait_real = wait_real;
  frontend.on_event = on_event;
  if (!recorder.options.wav_path.empty()) frontend.on_sound_sample = on_sound_sample;
  return frontend;
}

std::string text_screen_utf8(const Machine& machine) {
  std::string out;
  const uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    std::string line;
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      // Each cell is two bytes, the character and then its attribute; the factor 2 steps over the
      // attributes.
      append_cp437_utf8(line, text[(row * TEXT_COLUMNS + column) * 2]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

void close_headless_recorder(HeadlessRecorder& recorder, const Machine& machine) {
  if (!recorder.options.output_dir.empty()) {
    std::string screen = text_screen_utf8(machine);
    FILE* file = std::fopen(join(recorder.options.output_dir, "screen.txt").c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(screen.data(), 1, screen.size(), file);
      std::fclose(file);
    }
  }
  if (recorder.transcript != nullptr) std::fclose(recorder.transcript);
  if (recorder.events != nullptr) std::fclose(recorder.events);
  // pclose ends ffmpeg's input and waits until it has finished the video; fclose would not wait
  // for it.
  if (recorder.video != nullptr) pclose(recorder.video);
  if (recorder.wav.file != nullptr && !close_wav_writer(recorder.wav)) {
    std::fprintf(stderr, "writing %s failed\n", recorder.options.wav_path.c_str());
  }
  // Cleared so that a second call does not close the same streams twice.
  recorder.transcript = recorder.events = recorder.video = nullptr;
}
