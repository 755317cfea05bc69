#include "frontends/headless_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cp437.h"
#include "frontends/final_screen.h"
#include "frontends/png_write.h"
#include "platform/program_path.h"

namespace {

// Threads compressing stills: with three the machine, not the compression, sets the pace.
constexpr int STILL_THREADS = 3;
constexpr size_t RECORDING_BUFFER_BYTES = 256 * 1024;  // each file's stdio buffer

HeadlessRecorder& recorder_of(void* state) { return *static_cast<HeadlessRecorder*>(state); }

std::string join(const std::string& dir, const char* name) { return dir + "/" + name; }

// The first failure is the one reported; the program ends at its next service point, since
// nothing it does from here on can be recorded.
void fail(HeadlessRecorder& recorder, Machine* machine, const std::string& path, const char* reason) {
  if (recorder.failure.empty()) recorder.failure = path + ": " + reason;
  if (machine != nullptr) machine->quit_requested = true;
}

const std::string& wav_name(const RecorderOptions& options) {
  return options.wav_name.empty() ? options.wav_path : options.wav_name;
}

void fail_errno(HeadlessRecorder& recorder, Machine* machine, const std::string& path, int error) {
  fail(recorder, machine, path, std::strerror(error != 0 ? error : EIO));
}

FILE* create_file(HeadlessRecorder& recorder, const char* name) {
  FILE* file = make_output_stream(recorder.folder, name);
  if (file == nullptr) {
    const int error = errno;
    const std::string path = join(recorder.options.output_dir, name);
    if (error == EEXIST) {
      fail(recorder, nullptr, path, "is there already; a recording makes each of its files new");
    } else {
      fail_errno(recorder, nullptr, path, error);
    }
    return nullptr;
  }
  // The events of a show are about 1.3 MB of short lines: written 4 KiB at a time they were
  // 300 system calls a show.
  setvbuf(file, nullptr, _IOFBF, RECORDING_BUFFER_BYTES);
  return file;
}

// `name` is the file's name in the output folder, for the message should the write fail.
void write_bytes(HeadlessRecorder& recorder, Machine& machine, FILE* file, const char* name,
                 const void* data, size_t size) {
  if (!recorder.failure.empty()) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file) != size) {
    const int error = errno;
    fail_errno(recorder, &machine, join(recorder.options.output_dir, name), error);
  }
}

// Closes and says whether everything written to it reached the file.
bool close_file(HeadlessRecorder& recorder, FILE*& file, const std::string& path) {
  if (file == nullptr) return true;
  errno = 0;
  bool ok = std::ferror(file) == 0;
  int error = errno;
  if (std::fclose(file) != 0) {
    ok = false;
    error = errno;
  }
  file = nullptr;
  if (!ok) fail_errno(recorder, nullptr, path, error);
  return ok;
}

// Each byte's digits and a comma, in four bytes, and how many of them are used.
struct DecimalBytes {
  char text[256][4];
  uint8_t length[256];
};

constexpr DecimalBytes make_decimal_bytes() {
  DecimalBytes table{};
  for (int value = 0; value < 256; ++value) {
    int n = 0;
    if (value >= 100) table.text[value][n++] = static_cast<char>('0' + value / 100);
    if (value >= 10) table.text[value][n++] = static_cast<char>('0' + value / 10 % 10);
    table.text[value][n++] = static_cast<char>('0' + value % 10);
    table.text[value][n++] = ',';
    table.length[value] = static_cast<uint8_t>(n);
  }
  return table;
}

constexpr DecimalBytes DECIMAL_BYTES = make_decimal_bytes();

// Bytes in decimal, comma-separated. A palette is 768 of them and a show loads hundreds of
// palettes, so each byte's text is copied whole from a table: no branch on its digits.
void append_decimal_bytes(std::string& out, const uint8_t* data, size_t size) {
  if (size == 0) return;
  const size_t start = out.size();
  out.resize(start + 4 * size);  // at most three digits and a comma each
  char* at = out.data() + start;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t value = data[i];
    std::memcpy(at, DECIMAL_BYTES.text[value], 4);
    at += DECIMAL_BYTES.length[value];
  }
  out.resize(static_cast<size_t>(at - out.data()) - 1);  // no comma after the last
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
      char bytes[4];
      out.append(bytes, static_cast<size_t>(cp437_to_utf8(ch, bytes)));
    }
  }
  out += '"';
}

void write_event(HeadlessRecorder& recorder, Machine& machine, const MachineEvent& event) {
  if (recorder.events == nullptr) return;
  std::string line;
  char head[96];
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
      append_decimal_bytes(line, event.data, event.size);
      line += "]}";
      break;
    case MachineEventKind::KEY:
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
    case MachineEventKind::PIT_MODE_NOT_MODELLED:
      std::snprintf(tail, sizeof tail, "\"pit_mode_not_modelled\",\"mode\":%u}", event.value);
      line += tail;
      break;
  }
  line += '\n';
  write_bytes(recorder, machine, recorder.events, "events.jsonl",
              line.data(), line.size());
}

void on_event(Machine& machine, void* state, const MachineEvent& event) {
  HeadlessRecorder& recorder = recorder_of(state);
  write_event(recorder, machine, event);
  if (event.kind == MachineEventKind::CONSOLE && recorder.transcript != nullptr) {
    write_bytes(recorder, machine, recorder.transcript, "transcript.bin", event.data, event.size);
  }
}

// A writer thread's failure ends the show like any other failed write, at the next retrace.
void take_still_failure(HeadlessRecorder& recorder, Machine* machine, const StillFailure& failure) {
  if (!failure.failed) return;
  // A writer that lost its job to the host's memory knows no file; the stills folder is its.
  const std::string& path = failure.path.empty() ? join(recorder.options.output_dir, "stills") : failure.path;
  fail_errno(recorder, machine, path, failure.error);
}

void write_still(HeadlessRecorder& recorder, Machine& machine) {
  take_still_failure(recorder, &machine, still_writer_failure(*recorder.stills));
  if (!recorder.failure.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "/stills/%010llu.png",
                static_cast<unsigned long long>(machine.clock.now * 1000000 / PIT_INPUT_HZ));
  ScreenPicture& picture = recorder.picture;
  StillJob job = take_still_job(*recorder.stills);
  job.dir_fd = recorder.stills_folder.fd;
  job.name = name + 8;  // without "/stills/"
  job.path = recorder.options.output_dir + name;
  job.width = picture.width;
  job.height = picture.height;
  // The picture's pixels go to the job as they are; the next picture is rendered into the
  // buffer of a job done before.
  job.indices.swap(picture.indices);
  std::memcpy(job.palette, picture.palette, sizeof job.palette);
  put_still_job(*recorder.stills, std::move(job));
  recorder.stills_written++;
}

bool has_video(const HeadlessRecorder& recorder) { return recorder.options.video.picture != nullptr; }

void write_video_picture(HeadlessRecorder& recorder, Machine& machine) {
  const VideoSink& video = recorder.options.video;
  if (!recorder.failure.empty()) return;
  if (!video.picture(video.state, recorder.picture, machine.clock.now)) {
    fail(recorder, &machine, video.path, video.error(video.state));
  }
}

void on_retrace(Machine& machine, void* state) {
  HeadlessRecorder& recorder = recorder_of(state);
  bool want_stills = recorder.stills != nullptr;
  if (!want_stills && !has_video(recorder)) return;
  ScreenState& now = recorder.scratch;
  capture_screen_state(machine, machine.retrace.begun, now);
  bool changed = !recorder.have_last || !same_screen_state(now, recorder.last_state);
  if (changed) {
    if (has_video(recorder)) {
      render_screen_state(now, recorder.picture);
    } else {
      render_screen_indexed(now, recorder.picture);
    }
    // The still last: it takes the picture's pixels with it.
    if (has_video(recorder)) write_video_picture(recorder, machine);
    if (want_stills) write_still(recorder, machine);
    std::swap(recorder.last_state, now);
    recorder.have_last = true;
  }
}

void on_sound_sample(Machine& machine, void* state, MachineTime, uint8_t sample, bool) {
  HeadlessRecorder& recorder = recorder_of(state);
  write_wav_sample(recorder.wav, sample);
  if (recorder.wav.failed) fail_errno(recorder, &machine, wav_name(recorder.options), errno);
}

// The stills the writer threads made belong to the stills folder's list once they are done.
void take_made_stills(HeadlessRecorder& recorder) {
  if (recorder.stills == nullptr) return;
  for (const std::string& name : recorder.stills->made) note_made_file(recorder.stills_folder, name);
  recorder.stills->made.clear();
}

// Everything the recording made goes again, and nothing else: its files first, then the folders
// it made (only when they are empty then, in case someone else put something there meanwhile).
void remove_outputs(HeadlessRecorder& recorder) {
  remove_made_outputs(recorder.stills_folder);
  remove_made_outputs(recorder.folder);
  if (recorder.wav_made) std::remove(recorder.options.wav_path.c_str());
  recorder.wav_made = false;
}

void report_failure(HeadlessRecorder& recorder) {
  std::fprintf(stderr, "%s: cannot write %s\n", program_name(), recorder.failure.c_str());
  remove_outputs(recorder);
}

}  // namespace

bool open_headless_recorder(HeadlessRecorder& recorder, const RecorderOptions& options) {
  recorder = HeadlessRecorder{};
  recorder.options = options;
  const std::string& dir = options.output_dir;
  bool ok = true;
  if (!dir.empty()) {
    ok = open_output_folder(recorder.folder, dir, true);
    if (!ok) fail(recorder, nullptr, recorder.folder.path, output_folder_failure_text(errno));
    if (ok && options.stills) {
      ok = open_output_subfolder(recorder.folder, "stills", recorder.stills_folder, true);
      if (!ok) fail(recorder, nullptr, join(dir, "stills"), output_folder_failure_text(errno));
    }
    ok = ok && (recorder.transcript = create_file(recorder, "transcript.bin")) != nullptr;
    ok = ok && (recorder.events = create_file(recorder, "events.jsonl")) != nullptr;
    if (ok && options.stills) {
      recorder.stills = std::make_unique<StillWriter>();
      ok = open_still_writer(*recorder.stills, STILL_THREADS);
      if (!ok) {
        fail(recorder, nullptr, join(dir, "stills"), "cannot start the threads that write the stills");
        recorder.stills.reset();
      }
    }
  }
  if (ok && !options.wav_path.empty()) {
    ok = open_wav_writer(recorder.wav, options.wav_path, options.wav_rate_hz);
    if (!ok) {
      fail_errno(recorder, nullptr, wav_name(options), errno);
    } else {
      recorder.wav_made = true;
    }
  }
  if (!ok) {
    if (recorder.transcript != nullptr) std::fclose(recorder.transcript);
    if (recorder.events != nullptr) std::fclose(recorder.events);
    recorder.transcript = recorder.events = nullptr;
    if (recorder.stills != nullptr) close_still_writer(*recorder.stills);
    recorder.stills.reset();
    report_failure(recorder);
  }
  return ok;
}
Frontend headless_frontend(HeadlessRecorder& recorder) {
  Frontend frontend{};
  frontend.state = &recorder;
  frontend.on_retrace = on_retrace;
  frontend.on_event = on_event;
  if (!recorder.options.wav_path.empty()) frontend.on_sound_sample = on_sound_sample;
  return frontend;
}

bool close_headless_recorder(HeadlessRecorder& recorder, const Machine& machine) {
  const std::string& dir = recorder.options.output_dir;
  if (recorder.stills != nullptr) {
    take_still_failure(recorder, nullptr, close_still_writer(*recorder.stills));
    take_made_stills(recorder);
    recorder.stills.reset();
  }
  // A run that the host's memory ended is no whole recording: it goes like one that failed a write.
  if (machine.host_out_of_memory) fail_errno(recorder, nullptr, dir.empty() ? wav_name(recorder.options) : dir, ENOMEM);
  if (!dir.empty() && recorder.failure.empty()) {
    std::string screen = text_screen_utf8(machine);
    std::string path = join(dir, "screen.txt");
    FILE* file = create_file(recorder, "screen.txt");
    if (file != nullptr) {
      errno = 0;
      if (std::fwrite(screen.data(), 1, screen.size(), file) != screen.size()) {
        fail_errno(recorder, nullptr, path, errno);
      }
      close_file(recorder, file, path);
    }
  }
  close_file(recorder, recorder.transcript, join(dir, "transcript.bin"));
  close_file(recorder, recorder.events, join(dir, "events.jsonl"));
  if (has_video(recorder)) {
    const VideoSink& video = recorder.options.video;
    if (!video.finish(video.state, machine.clock.now) && recorder.failure.empty()) {
      fail(recorder, nullptr, video.path, video.error(video.state));
    }
  }
  if (recorder.wav.file != nullptr) {
    errno = 0;
    if (!close_wav_writer(recorder.wav)) fail_errno(recorder, nullptr, wav_name(recorder.options), errno);
  }
  // The folders stay open: a caller may still take the recording away.
  if (recorder.failure.empty()) return true;
  report_failure(recorder);
  return false;
}

void take_recording_away(HeadlessRecorder& recorder) { remove_outputs(recorder); }
