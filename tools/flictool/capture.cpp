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
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "platform/program_path.h"
#include "presentation/sequence.h"
#include "tools/flictool/commands.h"

namespace {

const char USAGE[] =
    "usage: flictool capture OUTDIR [--program FILE] [--key WHEN:KEY]... [--no-stills]\n"
    "                               [--video FILE.mp4]\n"
    "\n"
    "Runs the show headless on the virtual clock and records it into OUTDIR:\n"
    "  transcript.bin  the bytes the program wrote to standard output (line ends as CR LF)\n"
    "  events.jsonl    one JSON object a line: t_ms (machine milliseconds) and event\n"
    "                  (mode, dac, key, console, frame, exit)\n"
    "  screen.txt      the final text screen as UTF-8, 25 lines\n"
    "  stills/         a PNG of every changed picture, named by machine time in microseconds\n"
    "\n"
    "  --program FILE  run the show as if FILE were the executable (default: the glimmerhold\n"
    "                  beside this flictool)\n"
    "  --key WHEN:KEY  type KEY at WHEN: machine milliseconds since start, or 'prompt' for the\n"
    "                  program's next wait for a key. KEY is one character or a name: space,\n"
    "                  enter, esc, tab, backspace, up, down, left, right, home, end, pgup, pgdn,\n"
    "                  ins, del, f1..f12, ctrl-c, ctrl-break. Without any --key, one Enter at\n"
    "                  the prompt.\n"
    "  --no-stills     no PNG stills\n"
    "  --video FILE    also an MP4 of every refresh at 70.086 Hz, shown at 4:3 (needs ffmpeg)\n"
    "\n"
    "Exits with the program's own exit status; 3 when the program waits for a key that no\n"
    "--key can give.\n";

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

std::string default_program() {
  std::string self = running_program_path();
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/glimmerhold";
}

struct CaptureArgs {
  HeadlessOptions options;
  std::string program;
  ScriptedKey keys[KEY_SCRIPT_SLOTS];
  int key_count;
};

int parse_args(int argc, char** argv, CaptureArgs& args) {
  args.options.stills = true;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg == "--no-stills") {
      args.options.stills = false;
    } else if (arg == "--program" && has_value) {
      args.program = argv[++i];
    } else if (arg == "--video" && has_value) {
      args.options.video_path = argv[++i];
    } else if (arg == "--key" && has_value) {
      if (args.key_count >= KEY_SCRIPT_SLOTS || !parse_key(argv[++i], &args.keys[args.key_count])) {
        std::fprintf(stderr, "flictool capture: bad --key '%s' (want WHEN:KEY)\n", argv[i]);
        return 2;
      }
      args.key_count++;
    } else if (arg[0] != '-' && args.options.output_dir.empty()) {
      args.options.output_dir = arg;
    } else {
      std::fprintf(stderr, "flictool capture: unexpected argument '%s'\n%s", arg.c_str(), USAGE);
      return 2;
    }
  }
  if (args.options.output_dir.empty()) {
    std::fputs(USAGE, stderr);
    return 2;
  }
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
  MachineConfig config = default_machine_config();
  config.program_path = absolute_path(args.program);
  load_animation_offset(slot_value_of(config.program_path));
  HeadlessRecorder recorder{};
  if (!open_headless_recorder(recorder, args.options)) return 1;
  Machine* machine = create_machine(config);
  for (int i = 0; i < args.key_count; ++i) machine_add_scripted_key(*machine, args.keys[i]);
  machine->frontend = headless_frontend(recorder);
  char* program_argv[] = {config.program_path.data(), nullptr};
  int status = run_machine_program(*machine, presentation_main, 1, program_argv);
  close_headless_recorder(recorder, *machine);
  destroy_machine(machine);
  return status;
}
