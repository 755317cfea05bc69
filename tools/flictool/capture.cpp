// flictool capture: the whole show on the headless machine, on the virtual clock.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flic/animation_slot.h"
#include "flic/animation_slot_finder.h"
#include "flic/flic_file.h"
#include "frontends/headless_recorder.h"
#include "frontends/output_folder.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/program_path.h"
#include "platform/real_time.h"
#include "presentation/sequence.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/key_option.h"
#include "tools/flictool/output_safety.h"
#ifdef GLIMMER_HAVE_VIDEO_OUT
#include "tools/video/video_writer.h"
#endif

namespace {

const char USAGE[] =
    "usage: flictool capture [-p FILE] [-k WHEN:KEY]... [--no-stills] [--video FILE.mp4]\n"
    "                        [--video-size WxH] [--max-output SIZE] [--force] [-o] OUTDIR\n"
    "\n"
    "Runs the show headless on the virtual clock and records it into OUTDIR:\n"
    "  transcript.bin  the bytes the program wrote to standard output (line ends as CR LF)\n"
    "  events.jsonl    one JSON object a line: t_ms (machine milliseconds) and event\n"
    "                  (mode, dac, key, console, frame, exit)\n"
    "  screen.txt      the final text screen as UTF-8, 25 lines\n"
    "  stills/         a PNG of every changed picture, named by machine time in microseconds\n"
    "\n"
    "  -o, --output OUTDIR  the folder to record into (or give it as the one operand)\n"
    "  -p, --program FILE  run the show as if FILE were the executable (default: the\n"
    "                  glimmerhold beside this flictool)\n"
    "  -k, --key WHEN:KEY  type KEY at WHEN: machine milliseconds since start, or 'prompt' for the\n"
    "                  program's next wait for a key. KEY is one character or a name: space,\n"
    "                  enter, esc, tab, backspace, up, down, left, right, home, end, pgup, pgdn,\n"
    "                  ins, del, f1..f12, ctrl-c, ctrl-break. Without any --key, one Enter at\n"
    "                  the prompt.\n"
    "  --no-stills     no PNG stills\n"
    "  --video FILE    also a video of the show: every changed picture once, at its own time\n"
    "                  (a variable frame rate), shown at 4:3. The container comes from the\n"
    "                  name: .mp4, .mkv or .mov hold H.264, .webm its own codec\n"
    "  --video-size WxH  the video's frame: 720x400 (the default: text mode's own pixels,\n"
    "                  shown at 4:3) or 1440x1080 (square pixels), or any even size\n"
    "  --max-output SIZE  the recording's files and the video may take SIZE bytes in all\n"
    "                  (default 1G; K, M, G and T count powers of 1024); a recording that grows\n"
    "                  past it is stopped and taken away\n"
    "  -f, --force     record into an OUTDIR that holds an earlier recording (only the files\n"
    "                  a recording writes are taken away first), and let --video replace a file\n"
    "                  that is not a video (never the program)\n"
    "\n"
    "OUTDIR must be empty or new, and no link; a link of a recording's name in it\n"
    "(transcript.bin, events.jsonl, screen.txt, stills) is refused, with --force or without.\n"
    "Every file is made new through the folder's descriptor, never through a link. The video\n"
    "is written under a temporary name beside FILE and renamed onto it only when the recording\n"
    "is kept, so a failed or interrupted capture leaves an earlier FILE as it was. On a\n"
    "terminal the show's progress is shown as it records; at the end one line sums it up.\n"
    "\n"
    "Exits with the program's own exit status; 3 when the program waits for a key that no\n"
    "--key can give; 1 when the recording could not be written (then none of it is left);\n"
    "128 + the signal (130 for Ctrl+C) when SIGINT, SIGTERM or SIGHUP ended it (then none\n"
    "of it is left either).\n";

constexpr int RECORDING_FAILED_STATUS = 1;
// The value in the program file's animation slot: what ANIMATION_OFFSET is for that executable.
// A file without a slot (a bare flic, say) has its animation at 0.
uint32_t slot_value_of(const std::string& path) {
  std::vector<uint8_t> bytes;
  FlicFault fault{};
  if (read_file_bytes(path.c_str(), bytes, fault) < 0) return 0;
  const SlotSearch slot = find_animation_slot(bytes.data(), bytes.size());
  return slot.found == SlotFound::ONE ? slot_value(bytes.data(), slot.offset) : 0;
}

std::string default_program() {
  std::string self = running_program_path();
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/glimmerhold";
}

struct CaptureArgs {
  RecorderOptions options;
  std::string video_path;
  std::string video_size;
  std::string program;
  ScriptedKey keys[KEY_SCRIPT_SLOTS];
  int key_count;
  bool force;
  uint64_t max_output = DEFAULT_MAX_OUTPUT_BYTES;
};

enum CaptureOption { NO_STILLS, PROGRAM, VIDEO, VIDEO_SIZE, KEY, OUTPUT, FORCE, MAX_OUTPUT };

int parse_args(int argc, char** argv, CaptureArgs& args) {
  args.options.stills = true;
  CommandLine line{"flictool capture", USAGE, {}};
  const int parsed = parse_command_line(
      line, argc, argv,
      {{"no-stills", 0, nullptr, NO_STILLS},
       {"program", 'p', "FILE", PROGRAM},
       {"video", 0, "FILE", VIDEO},
       {"video-size", 0, "WxH", VIDEO_SIZE},
       {"key", 'k', "WHEN:KEY", KEY},
       {"output", 'o', "OUTDIR", OUTPUT},
       {"force", 'f', nullptr, FORCE},
       {"max-output", 0, "SIZE", MAX_OUTPUT}},
      [&](int id, const char* value) -> const char* {
        switch (id) {
          case NO_STILLS: args.options.stills = false; break;
          case PROGRAM: args.program = value; break;
          case VIDEO: args.video_path = value; break;
          case VIDEO_SIZE:
            args.video_size = value;
#ifdef GLIMMER_HAVE_VIDEO_OUT
            {
              VideoSize size{};
              if (!parse_video_size(value, size)) return "want an even WxH, as in 1440x1080";
            }
#endif
            break;
          case OUTPUT: args.options.output_dir = value; break;
          case FORCE: args.force = true; break;
          case MAX_OUTPUT:
            if (!parse_byte_size(value, args.max_output)) {
              return "want a number of bytes, with K, M, G or T for powers of 1024, as in 4G";
            }
            break;
          case KEY:
            if (args.key_count >= KEY_SCRIPT_SLOTS) return "too many keys";
            if (!parse_key_option(value, &args.keys[args.key_count])) return "want WHEN:KEY, as in prompt:space or 1500:esc";
            args.key_count++;
            break;
        }
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  const bool named = !args.options.output_dir.empty();
  const int counted = expect_operands(line, named ? 0 : 1, {"no OUTDIR given"});
  if (counted >= 0) return counted;
  if (!named) args.options.output_dir = line.operands[0];
  return -1;
}

// What a recording writes into its folder: the files, and the stills named by their time.
bool recording_file(const char* name) {
  return std::strcmp(name, "transcript.bin") == 0 || std::strcmp(name, "events.jsonl") == 0 ||
         std::strcmp(name, "screen.txt") == 0;
}

bool still_name(const char* name) {
  size_t digits = std::strspn(name, "0123456789");
  return digits > 0 && std::strcmp(name + digits, ".png") == 0;
}

// An OUTDIR must be new or empty: a second show's stills would mix with the first's. One that
// holds an earlier recording is replaced with --force, which takes away only the files a
// recording writes (the three files and the stills, each a plain file); anything else in it,
// a link of a recording's name above all, stops the command with the folder untouched (but for
// an entry of a recording's name that is no link, left to the recorder to report). The
// folder is read and emptied through its descriptor, so no link is followed on the way.
bool prepare_output_dir(const std::string& dir, bool force) {
  OutputFolder folder;
  // A folder that is not there, or cannot be opened, is the recorder's to make or to report.
  std::vector<std::string> names;
  if (!open_output_folder(folder, dir, false) || !list_output_folder(folder, names)) return true;
  std::vector<std::string> earlier;  // the earlier recording's files
  std::vector<std::string> earlier_stills;
  OutputFolder stills;
  bool has_stills = false;
  std::string foreign;
  bool foreign_link = false;
  const auto note_foreign = [&](const std::string& name, unsigned type) {
    if (!foreign.empty()) return;
    foreign = name;
    foreign_link = type == S_IFLNK;
  };
  for (const std::string& name : names) {
    const unsigned type = output_entry_type(folder, name.c_str());
    if (recording_file(name.c_str()) && type == S_IFREG) {
      earlier.push_back(name);
    } else if (name == "stills" && type == S_IFDIR) {
      std::vector<std::string> pictures;
      if (!open_output_subfolder(folder, "stills", stills, false) || !list_output_folder(stills, pictures)) {
        note_foreign(name, type);
        continue;
      }
      for (const std::string& picture : pictures) {
        const unsigned picture_type = output_entry_type(stills, picture.c_str());
        if (still_name(picture.c_str()) && picture_type == S_IFREG) {
          earlier_stills.push_back(picture);
        } else {
          note_foreign("stills/" + picture, picture_type);
        }
      }
      has_stills = true;
    } else if (type == S_IFLNK || !(recording_file(name.c_str()) || name == "stills")) {
      note_foreign(name, type);
    }
    // Anything else of a recording's name is left to the recorder, which reports what goes
    // wrong with it.
  }
  if (foreign_link) {
    std::fprintf(stderr, "flictool capture: %s: holds %s, which is a link; a recording writes through no link, give an empty or new OUTDIR\n",
                 shown_name(dir).c_str(), shown_name(foreign).c_str());
    return false;
  }
  if (!foreign.empty()) {
    std::fprintf(stderr, "flictool capture: %s: holds %s, which no recording writes; give an empty or new OUTDIR\n",
                 shown_name(dir).c_str(), shown_name(foreign).c_str());
    return false;
  }
  if (earlier.empty() && !has_stills) return true;
  if (!force) {
    std::fprintf(stderr, "flictool capture: %s: holds an earlier recording; give --force to replace it\n",
                 shown_name(dir).c_str());
    return false;
  }
  for (const std::string& name : earlier_stills) unlinkat(stills.fd, name.c_str(), 0);
  for (const std::string& name : earlier) unlinkat(folder.fd, name.c_str(), 0);
  if (has_stills) unlinkat(folder.fd, "stills", AT_REMOVEDIR);
  return true;
}

// What the capture counts as the show runs, for the progress line and the summary; it stands
// between the machine and the recorder.
struct CaptureWatch {
  Frontend recorder;
  uint32_t frames;
  bool progress;          // standard error is a terminal
  int64_t next_report_ns;
  // The recording's size is looked at as it grows (a program can show a picture a retrace for
  // as long as it likes), at most every SIZE_CHECK_NS of host time and never for more than a
  // twentieth of it: a folder of many stills takes a while to add up.
  const CaptureArgs* args;
  int64_t next_size_check_ns;
  uint64_t recorded_bytes;
  bool over_limit;
};

constexpr int64_t SIZE_CHECK_NS = 200 * 1000 * 1000;

// What the recording holds on disk so far: every file under its folder, and the video.
uint64_t recording_bytes(const CaptureArgs& args) {
  uint64_t total = 0;
  std::error_code error;
  std::filesystem::recursive_directory_iterator at(args.options.output_dir, error);
  for (; !error && at != std::filesystem::recursive_directory_iterator(); at.increment(error)) {
    std::error_code size_error;
    if (at->is_regular_file(size_error)) total += at->file_size(size_error);
  }
  const VideoSink& video = args.options.video;
  if (video.bytes != nullptr) total += video.bytes(video.state);
  return total;
}

void check_recording_size(Machine& machine, CaptureWatch& watch) {
  const int64_t start = steady_now_ns();
  if (watch.over_limit || start < watch.next_size_check_ns) return;
  watch.recorded_bytes = recording_bytes(*watch.args);
  const int64_t took = steady_now_ns() - start;
  watch.next_size_check_ns = start + std::max(SIZE_CHECK_NS, 20 * took);
  if (watch.recorded_bytes > watch.args->max_output) {
    watch.over_limit = true;
    machine.quit_requested = true;
  }
}

void watch_event(Machine& machine, void* state, const MachineEvent& event) {
  auto& watch = *static_cast<CaptureWatch*>(state);
  if (event.kind == MachineEventKind::FRAME) watch.frames++;
  watch.recorder.on_event(machine, watch.recorder.state, event);
}

// The signal that interrupted the show, 0 while none did. The show ends at its next retrace and
// the recording, unfinished, is taken away: the video under its temporary name with the rest, so
// a file that was at the video's name before stays as it was.
volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int sig) { g_interrupted = sig; }

const int INTERRUPTING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

struct InterruptHandlers {
  struct sigaction previous[3];
};

void catch_interrupts(InterruptHandlers& handlers) {
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < 3; ++i) sigaction(INTERRUPTING_SIGNALS[i], &action, &handlers.previous[i]);
}

void release_interrupts(const InterruptHandlers& handlers) {
  for (size_t i = 0; i < 3; ++i) sigaction(INTERRUPTING_SIGNALS[i], &handlers.previous[i], nullptr);
}

void watch_retrace(Machine& machine, void* state) {
  auto& watch = *static_cast<CaptureWatch*>(state);
  watch.recorder.on_retrace(machine, watch.recorder.state);
  if (g_interrupted != 0) machine.quit_requested = true;
  check_recording_size(machine, watch);
  if (!watch.progress) return;
  int64_t wall = steady_now_ns();
  if (wall < watch.next_report_ns) return;
  watch.next_report_ns = wall + 200 * 1000 * 1000;
  std::fprintf(stderr, "\rflictool capture: %7.1f s of the show, %u frames of the animation ",
               static_cast<double>(machine.clock.now) / PIT_INPUT_HZ, watch.frames);
}

Frontend watched(CaptureWatch& watch) {
  Frontend frontend = watch.recorder;
  frontend.state = &watch;
  frontend.on_event = watch_event;
  frontend.on_retrace = watch_retrace;
  return frontend;
}

#ifdef GLIMMER_HAVE_VIDEO_OUT
bool video_picture(void* state, const ScreenPicture& picture, MachineTime time) {
  return write_video_picture(*static_cast<VideoWriter*>(state), picture.rgb.data(), picture.width,
                             picture.height, time);
}
bool video_finish(void* state, MachineTime end) {
  return close_video_writer(*static_cast<VideoWriter*>(state), end);
}
const char* video_error(void* state) { return static_cast<VideoWriter*>(state)->error.c_str(); }
uint64_t video_bytes(void* state) { return video_bytes_written(*static_cast<VideoWriter*>(state)); }
#endif

// Takes the video away (its temporary file; the name it was to have is not touched).
void drop_video(void* video) {
#ifdef GLIMMER_HAVE_VIDEO_OUT
  if (video != nullptr) abandon_video_writer(*static_cast<VideoWriter*>(video));
#else
  (void)video;
#endif
}

// Puts the finished video under its name. False with the one line said.
bool keep_recorded_video(void* video) {
#ifdef GLIMMER_HAVE_VIDEO_OUT
  auto* writer = static_cast<VideoWriter*>(video);
  if (writer == nullptr || keep_video(*writer)) return true;
  std::fprintf(stderr, "flictool capture: %s: %s\n", shown_name(writer->path).c_str(), writer->error.c_str());
  return false;
#else
  (void)video;
  return true;
#endif
}

}  // namespace

int flictool_capture(int argc, char** argv) {
  CaptureArgs args{};
  int parsed = parse_args(argc, argv, args);
  if (parsed >= 0) return parsed;
  if (args.program.empty()) args.program = default_program();
  if (args.key_count == 0) {
    args.keys[0] = ScriptedKey{true, 0, 0x1C0D};
    args.key_count = 1;
  }
  struct stat info {};
  if (stat(args.program.c_str(), &info) != 0 || access(args.program.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "flictool capture: cannot read the program %s: %s\n", shown_name(args.program).c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "flictool capture: the program %s is not a file\n", shown_name(args.program).c_str());
    return 1;
  }
  if (!args.video_path.empty() &&
      !output_allowed({"flictool capture", {FileKind::VIDEO}, "a video", {args.program}, args.force},
                      args.video_path)) {
    return 1;
  }
  // The show as the program in the file it was given (DOS passes that file's path as argv[0]):
  // its animation is where that file's slot says. Read before anything is made, so that memory
  // the host refuses here leaves nothing behind.
  const ProgramSpec show{presentation_main, nullptr, slot_value_of(args.program)};
  if (!prepare_output_dir(args.options.output_dir, args.force)) return 1;
#ifdef GLIMMER_HAVE_VIDEO_OUT
  VideoWriter video{};
  if (!args.video_path.empty()) {
    VideoSize size = ANAMORPHIC_VIDEO_SIZE;
    if (!args.video_size.empty()) parse_video_size(args.video_size.c_str(), size);
    if (!open_video_writer(video, args.video_path, size)) {
      std::fprintf(stderr, "flictool capture: %s: %s\n", shown_name(args.video_path).c_str(), video.error.c_str());
      return 1;
    }
    args.options.video = VideoSink{&video, args.video_path, video_picture, video_finish, video_error, video_bytes};
  }
#else
  if (!args.video_path.empty()) {
    std::fprintf(stderr, "flictool capture: %s: this flictool was built without the FFmpeg libraries\n",
                 shown_name(args.video_path).c_str());
    return 1;
  }
#endif
  MachineConfig config = default_machine_config();
  config.program_path = absolute_path(args.program);
  // The machine before the recording: memory the host refuses here leaves nothing behind.
  Machine* machine = create_machine(config);
  KeyScript script{};
  attach_key_script(*machine, script);
  for (int i = 0; i < args.key_count; ++i) add_scripted_key(script, args.keys[i]);
  HeadlessRecorder recorder{};
  if (!open_headless_recorder(recorder, args.options)) {
    destroy_machine(machine);
    drop_video(args.options.video.state);
    return 1;
  }
  CaptureWatch watch{headless_frontend(recorder), 0, isatty(STDERR_FILENO) == 1, 0, &args, 0, 0, false};
  machine->frontend = watched(watch);
  char* program_argv[] = {config.program_path.data(), nullptr};
  InterruptHandlers handlers{};
  catch_interrupts(handlers);
  int status = run_machine_program(*machine, show, 1, program_argv);
  if (watch.progress) std::fputs("\r\033[K", stderr);
  const double seconds = static_cast<double>(machine->clock.now) / PIT_INPUT_HZ;
  bool recorded = close_headless_recorder(recorder, *machine);
  destroy_machine(machine);
  // A run shorter than the time between two looks is measured once it is complete.
  if (recorded && !watch.over_limit) watch.over_limit = recording_bytes(args) > args.max_output;
  const int interrupted = g_interrupted;
  release_interrupts(handlers);
  if (recorded && (watch.over_limit || interrupted != 0)) {
    take_recording_away(recorder);
    drop_video(args.options.video.state);
    if (interrupted != 0) {
      std::fprintf(stderr, "flictool capture: %s: interrupted (%s) after %.1f s of the show; the recording is taken away\n",
                   shown_name(args.options.output_dir).c_str(), strsignal(interrupted), seconds);
      return 128 + interrupted;
    }
    std::fprintf(stderr, "flictool capture: %s: the recording passed %s, which --max-output allows, after %.1f s of the show; taken away\n",
                 shown_name(args.options.output_dir).c_str(), byte_size_text(args.max_output).c_str(), seconds);
    return RECORDING_FAILED_STATUS;
  }
  if (!recorded) drop_video(args.options.video.state);
  if (recorded && !keep_recorded_video(args.options.video.state)) {
    take_recording_away(recorder);
    return RECORDING_FAILED_STATUS;
  }
  if (recorded) {
    std::string video_part;
#ifdef GLIMMER_HAVE_VIDEO_OUT
    if (!args.video_path.empty()) {
      video_part = ", video " + args.video_path + " (" + std::to_string(video.frames) + " pictures)";
    }
#endif
    std::fprintf(stderr, "flictool capture: %.1f s of the show into %s: %u stills, %u frames of the animation%s, exit status %d\n",
                 seconds, shown_name(args.options.output_dir).c_str(), recorder.stills_written, watch.frames,
                 video_part.c_str(), status);
  }
  return recorded ? status : RECORDING_FAILED_STATUS;
}
