// flictool capture: the whole show on the headless machine, on the virtual clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flic/animation_offset.h"
#include "platform/frontends/bios_key_table.h"
#include "platform/frontends/headless_recorder.h"
#include "platform/machine.h"
#include "platform/program_path.h"
#include "presentation/sequence.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

const char USAGE[] =
    "usage: flictool capture [-p FILE] [-k WHEN:KEY]... [--no-stills] [--video FILE.mp4]\n"
    "                        [--force] [-o] OUTDIR\n"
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
    "  --video FILE    also an MP4 of every refresh at 70.086 Hz, shown at 4:3 (needs ffmpeg)\n"
    "  -f, --force     let --video replace a file that is not a video (never the program)\n"
    "\n"
    "Exits with the program's own exit status; 3 when the program waits for a key that no\n"
    "--key can give; 1 when the recording could not be written (then none of it is left).\n";

constexpr int RECORDING_FAILED_STATUS = 1;

bool parse_key(const char* spec, ScriptedKey* key) {
  const char* colon = std::strchr(spec, ':');
  if (colon == nullptr || colon == spec) return false;
  std::string when(spec, static_cast<size_t>(colon - spec));
  if (!bios_code_for_name(colon + 1, &key->code)) return false;
  if (when == "prompt") {
    key->at_prompt = true;
    key->time = 0;
    return true;
  }
  char* end = nullptr;
  double ms = std::strtod(when.c_str(), &end);
  if (end == nullptr || *end != '\0' || ms < 0) return false;
  key->at_prompt = false;
  key->time = static_cast<MachineTime>(ms * PIT_INPUT_HZ / 1000.0);
  return true;
}

// The value in the program file's animation slot: what ANIMATION_OFFSET is for that executable.
// A file without a slot (a bare flic, say) has its animation at 0.
uint32_t slot_value_of(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::vector<char> bytes(1 << 16);
  std::string data;
  size_t n;
  while ((n = std::fread(bytes.data(), 1, bytes.size(), file)) > 0 && data.size() < (64u << 20)) {
    data.append(bytes.data(), n);
  }
  std::fclose(file);
  std::string marker(animation_offset_marker(), ANIMATION_OFFSET_MARKER_BYTES);
  size_t at = data.find(marker);
  if (at == std::string::npos || at + sizeof(AnimationOffsetSlot) > data.size()) return 0;
  const auto* value = reinterpret_cast<const uint8_t*>(data.data() + at + ANIMATION_OFFSET_MARKER_BYTES);
  return value[0] | (value[1] << 8) | (value[2] << 16) | (uint32_t{value[3]} << 24);
}

// The show as the program in the file it was given (DOS passes that file's path as argv[0]):
// its animation is where that file's slot says.
int show_from_program_file(int argc, char** argv) {
  load_animation_offset(slot_value_of(argv[0]));
  return presentation_main(argc, argv);
}

std::string default_program() {
  std::string self = running_program_path();
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/glimmerhold";
}

struct CaptureArgs {
  RecorderOptions options;
  std::string program;
  ScriptedKey keys[KEY_SCRIPT_SLOTS];
  int key_count;
  bool force;
};

enum CaptureOption { NO_STILLS, PROGRAM, VIDEO, KEY, OUTPUT, FORCE };

int parse_args(int argc, char** argv, CaptureArgs& args) {
  args.options.stills = true;
  CommandLine line{"flictool capture", USAGE, {}};
  const int parsed = parse_command_line(
      line, argc, argv,
      {{"no-stills", 0, nullptr, NO_STILLS},
       {"program", 'p', "FILE", PROGRAM},
       {"video", 0, "FILE", VIDEO},
       {"key", 'k', "WHEN:KEY", KEY},
       {"output", 'o', "OUTDIR", OUTPUT},
       {"force", 'f', nullptr, FORCE}},
      [&](int id, const char* value) -> const char* {
        switch (id) {
          case NO_STILLS: args.options.stills = false; break;
          case PROGRAM: args.program = value; break;
          case VIDEO: args.options.video_path = value; break;
          case OUTPUT: args.options.output_dir = value; break;
          case FORCE: args.force = true; break;
          case KEY:
            if (args.key_count >= KEY_SCRIPT_SLOTS) return "too many keys";
            if (!parse_key(value, &args.keys[args.key_count])) return "want WHEN:KEY, as in prompt:space or 1500:esc";
            args.key_count++;
            break;
        }
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  const size_t wanted = args.options.output_dir.empty() ? 1 : 0;
  if (line.operands.size() < wanted) return usage_error(line, "no OUTDIR given");
  if (line.operands.size() > wanted) return usage_error(line, "'%s' is one argument too many", line.operands[wanted]);
  if (wanted == 1) args.options.output_dir = line.operands[0];
  return -1;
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
    std::fprintf(stderr, "flictool capture: cannot read the program %s: %s\n", args.program.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "flictool capture: the program %s is not a file\n", args.program.c_str());
    return 1;
  }
  if (!args.options.video_path.empty() &&
      !output_allowed({"flictool capture", {FileKind::VIDEO}, "a video", {args.program}, args.force},
                      args.options.video_path)) {
    return 1;
  }
  MachineConfig config = default_machine_config();
  config.program_path = absolute_path(args.program);
  HeadlessRecorder recorder{};
  if (!open_headless_recorder(recorder, args.options)) return 1;
  Machine* machine = create_machine(config);
  for (int i = 0; i < args.key_count; ++i) machine_add_scripted_key(*machine, args.keys[i]);
  machine->frontend = headless_frontend(recorder);
  char* program_argv[] = {config.program_path.data(), nullptr};
  int status = run_machine_program(*machine, show_from_program_file, 1, program_argv);
  bool recorded = close_headless_recorder(recorder, *machine);
  destroy_machine(machine);
  return recorded ? status : RECORDING_FAILED_STATUS;
}
