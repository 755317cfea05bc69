// flictool play: any FLI or FLC, looped on the virtual PC in the window or the terminal, until a
// key is pressed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "flic/flic_file.h"
#include "flic/players.h"
#include "flic/result_text.h"
#include "app/launch.h"
#include "platform/machine.h"
#include "platform/program_context.h"
#include "platform/program_path.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"

namespace {

const char USAGE[] =
    "usage: flictool play [--] FILE\n"
    "\n"
    "Plays FILE, a .fli or .flc or a program with a flic packed behind it, over and over at its\n"
    "own speed: frame 1 once, then frame 2 to the ring frame again and again, centred on the\n"
    "320x200 screen of VGA mode 13h (a larger flic is cut at the edges). Any key ends it.\n"
    "\n"
    "It plays in a window titled with the file's name when a display can be opened (Alt+Enter\n"
    "full screen, Print Screen writes a PNG into the current directory), otherwise in the\n"
    "terminal.\n"
    "GLIMMERHOLD_FRONTEND=window, terminal or plain picks one (plain: the bytes on standard\n"
    "input are the keys, and its end ends the play).\n"
    "\n"
    "Exits with 0 after a key, 1 when FILE cannot be read or is not a flic or one of its frames\n"
    "is bad (one line on standard error says why), 2 for bad arguments.\n";

constexpr int FAILURE_STATUS = 1;

// The program's context: what the check found for it, and what it found in turn, read once the
// machine has stopped. The message is taken while the program runs: an open's failure text is
// the machine's DOS error text.
struct PlayRun {
  uint32_t flic_offset;  // where the flic begins in the file
  ResultCode result;
  char message[160];
};

// The program on the virtual PC: argv[1] is the flic.
int play_program(int argc, char** argv) {
  PlayRun& run = *static_cast<PlayRun*>(program_context());
  if (argc < 2) return FAILURE_STATUS;
  const ResultCode result = play_flic_on_devices(argv[1], run.flic_offset, FlicLoop::REPEATING, nullptr);
  if (result < 0 && result != RESULT_KEY_PRESSED) {
    run.result = result;
    std::snprintf(run.message, sizeof run.message, "%s", result_text(result));
    return FAILURE_STATUS;
  }
  return 0;
}

// Reads the flic once, header and frame records, so that a missing or broken file is reported
// before any window or terminal screen comes up (and before the end of standard input can end a
// plain run), and finds where in the file it begins.
bool check_flic(const std::string& path, uint32_t* flic_offset) {
  FlicFile file{};
  bool whole = open_flic_file(file, path.c_str()) >= 0;
  FrameRecord record{};
  for (uint32_t n = 1; whole && n <= file.reader.header.frames; ++n) whole = next_frame(file, &record) >= 0;
  if (!whole) {
    std::fprintf(stderr, "flictool play: %s: %s\n", shown_name(path).c_str(), flic_fault_text(file.fault).c_str());
    return false;
  }
  // The loop goes on from the last frame into the ring frame, which the player cannot do without.
  if (file.reader.header.frames > 0 && flic_file_at_end(file)) {
    std::fprintf(stderr, "flictool play: %s: the file ends early: no ring frame after frame %u (at offset %llu) to loop with\n",
                 shown_name(path).c_str(), file.reader.header.frames, static_cast<unsigned long long>(file.reader.source.at));
    return false;
  }
  if (file.reader.header.frames > 0 && next_frame(file, &record) < 0) {
    std::fprintf(stderr, "flictool play: %s: %s\n", shown_name(path).c_str(), flic_fault_text(file.fault).c_str());
    return false;
  }
  *flic_offset = file.flic_offset;
  return true;
}

}  // namespace

int flictool_play(int argc, char** argv) {
  CommandLine line{"flictool play", USAGE, {}};
  const int parsed = parse_command_line(line, argc, argv, {}, [](int, const char*) { return nullptr; });
  if (parsed >= 0) return parsed;
  if (line.operands.size() != 1) {
    return line.operands.empty() ? usage_error(line, "no FILE given")
                                 : usage_error(line, "one FILE only; '%s' is one too many", line.operands[1]);
  }
  std::string path = line.operands[0];
  // The window is told apart from others by the file it plays.
  const std::string title = std::filesystem::path(path).filename().string() + " - flictool play";
  path = absolute_path(path);
  PlayRun run{};
  if (!check_flic(path, &run.flic_offset)) return FAILURE_STATUS;

  LaunchOptions options = default_launch_options();
  options.title = title.c_str();
  options.name = "flictool play";
  options.hold_final_screen = false;
  options.print_final_screen = false;
  options.plain_allowed = false;  // nobody could press the key that ends it
  options.end_at_input_end = true;  // when forced to the plain run, no key can come after that
  char* program_argv[] = {path.data(), path.data(), nullptr};
  int status = launch_program_with({play_program, &run, 0}, 2, program_argv, options);
  if (status == RESULT_NO_MEMORY) return out_of_memory_error("flictool play");
  if (run.result < 0) {
    std::fprintf(stderr, "flictool play: %s: %s\n", shown_name(path).c_str(), run.message);
  }
  return status;
}
