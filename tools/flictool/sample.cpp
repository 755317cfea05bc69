// flictool sample: the built-in sample through the Sound Blaster player, on the window's audio,
// or headless on the virtual clock into a WAV file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/sample/sample_data.h"
#include "platform/dos.h"
#include "app/launch.h"
#include "frontends/headless_recorder.h"
#include "frontends/output_folder.h"
#include "platform/machine.h"
#include "platform/program_context.h"
#include "sound/sample_player.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

const char USAGE[] =
    "usage: flictool sample [-w FILE [-c BASE] [--force]]\n"
    "\n"
    "Finds the Sound Blaster on the ports 210h..260h, plays the built-in sample once through\n"
    "its direct output, one byte per timer interrupt, and stops.\n"
    "\n"
    "  -w, --wav FILE   run headless on the virtual clock and write the bytes the card\n"
    "                   received as a WAV file (8-bit unsigned mono) instead of playing them\n"
    "  -c, --card BASE  with --wav: the virtual card's base port in hex (210, 220, ... 280,\n"
    "                   default 220), or 'none' for a machine without a card\n"
    "  -f, --force      let --wav replace a file that is not a WAV file\n"
    "\n"
    "Exits with 0 when the sample was played, 1 when no card answered or the WAV could not be\n"
    "written, 2 for bad arguments.\n";

constexpr int NO_CARD_STATUS = 1;

struct SampleArgs {
  std::string wav_path;
  bool card_given;
  bool force;
  uint16_t card_base;
};

// A Sound Blaster's base port is set by jumpers to one of 210h, 220h, ... 280h (the program
// looks on 210h..260h only, so a card at 280h is one it does not find).
constexpr unsigned long FIRST_CARD_BASE = 0x210;
constexpr unsigned long LAST_CARD_BASE = 0x280;

bool parse_card(const char* text, uint16_t* base) {
  if (std::strcmp(text, "none") == 0) {
    *base = 0;
    return true;
  }
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 16);
  if (end == text || *end != '\0' || value < FIRST_CARD_BASE || value > LAST_CARD_BASE || value % 0x10 != 0) {
    return false;
  }
  *base = static_cast<uint16_t>(value);
  return true;
}

enum SampleOption { WAV, CARD, FORCE };

// -1 to go on, else the exit status.
int parse_args(int argc, char** argv, SampleArgs& args) {
  args.card_base = default_machine_config().sound_base;
  CommandLine line{"flictool sample", USAGE, {}};
  const int parsed = parse_command_line(
      line, argc, argv, {{"wav", 'w', "FILE", WAV}, {"card", 'c', "BASE", CARD}, {"force", 'f', nullptr, FORCE}},
      [&](int id, const char* value) -> const char* {
        if (id == WAV) args.wav_path = value;
        if (id == FORCE) args.force = true;
        if (id == CARD) {
          if (!parse_card(value, &args.card_base)) return "want a port in hex, 210 to 280 in steps of 10, or 'none'";
          args.card_given = true;
        }
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  if (!line.operands.empty()) return usage_error(line, "unexpected argument '%s'", line.operands[0]);
  if (args.card_given && args.wav_path.empty()) {
    return usage_error(line, "--card needs --wav (the window runs the default PC)");
  }
  return -1;
}

// The program's context: what it found, read once the machine has stopped.
struct SampleRun {
  // The program looked for a card and found none: a front-end that could not start ends with
  // the same status without the program ever having run.
  bool no_card;
  uint32_t bytes_played;
  uint16_t card_base;
};

// The program that runs on the virtual PC.
int play_builtin_sample(int, char**) {
  SampleRun& run = *static_cast<SampleRun*>(program_context());
  run.no_card = detect_sound_blaster() == 0;
  if (run.no_card) return NO_CARD_STATUS;
  start_sample(SAMPLE_RATE_HZ, SAMPLE_BYTES);
  // The player owns the timer, so the clock stands still: each reading waits out one timer
  // interrupt, which is the handler's turn to send a byte.
  while (sample_player.done == 0) dos_elapsed_ms();
  stop_sample();
  run.bytes_played = sample_player.position;
  run.card_base = sample_player.base_port;
  return 0;
}

char PROGRAM_NAME[] = "SAMPLE.EXE";

void say_no_card() {
  std::fprintf(stderr, "flictool sample: no Sound Blaster answered on the ports 210h..260h\n");
}

int run_headless(const SampleArgs& args, SampleRun& run) {
  if (!output_allowed({"flictool sample", {FileKind::WAV}, "a WAV file", {}, args.force}, args.wav_path)) return 1;
  MachineConfig config = default_machine_config();
  config.sound_base = args.card_base;
  int status = -1;
  bool ran = false;
  bool written = false;
  uint32_t data_bytes = 0;
  bool out_of_memory = false;
  // The WAV is made new under a temporary name beside its own and renamed once it is complete;
  // the recorder takes the temporary away when the run fails.
  OutputFolder folder;
  const bool renamed = open_parent_folder(folder, args.wav_path) && [&]() {
    const std::string name = temporary_output_name(file_name_part(args.wav_path));
    ran = true;
    RecorderOptions options{};
    options.wav_path = folder.path + "/" + name;
    options.wav_name = args.wav_path;
    options.wav_rate_hz = SAMPLE_RATE_HZ;
    Machine* machine = create_machine(config);
    HeadlessRecorder recorder{};
    if (!open_headless_recorder(recorder, options)) {
      destroy_machine(machine);
      return false;
    }
    machine->frontend = headless_frontend(recorder);
    char* program_argv[] = {PROGRAM_NAME, nullptr};
    status = run_machine_program(*machine, {play_builtin_sample, &run, 0}, 1, program_argv);
    out_of_memory = machine->host_out_of_memory;
    written = close_headless_recorder(recorder, *machine);
    destroy_machine(machine);
    data_bytes = recorder.wav.data_bytes;
    if (status != 0 || !written) {
      take_recording_away(recorder);
      return false;
    }
    if (renameat(folder.fd, name.c_str(), folder.fd, file_name_part(args.wav_path).c_str()) == 0) return true;
    const int error = errno;
    take_recording_away(recorder);
    errno = error;
    return false;
  }();
  // The recorder has said why a run that ran out of memory left no WAV.
  if (status == NO_CARD_STATUS && run.no_card && !out_of_memory) {
    say_no_card();
    return status;
  }
  if (!renamed) {
    // The recorder has said why it could not write; the folder or the rename is ours.
    if (!ran || written) {
      std::fprintf(stderr, "flictool sample: %s: cannot write: %s\n", shown_name(args.wav_path).c_str(), std::strerror(errno));
    }
    return status > 0 ? status : 1;
  }
  std::printf("wrote %s: %u bytes of 8-bit mono at %u Hz\n", shown_name(args.wav_path).c_str(), data_bytes,
              unsigned{SAMPLE_RATE_HZ});
  return status;
}

}  // namespace

int flictool_sample(int argc, char** argv) {
  SampleArgs args{};
  int parsed = parse_args(argc, argv, args);
  if (parsed >= 0) return parsed;
  char* program_argv[] = {PROGRAM_NAME, nullptr};
  // Nothing to look at once the sample has played: no held or printed final screen.
  LaunchOptions options = default_launch_options();
  options.title = "flictool sample";
  options.name = "flictool sample";
  options.hold_final_screen = false;
  options.print_final_screen = false;
  SampleRun run{};
  if (!args.wav_path.empty()) return run_headless(args, run);
  int status = launch_program_with({play_builtin_sample, &run, 0}, 1, program_argv, options);
  if (status == RESULT_NO_MEMORY) return out_of_memory_error("flictool sample");
  if (status == NO_CARD_STATUS && run.no_card) {
    say_no_card();
  } else if (status == 0) {
    std::printf("played %u bytes at %u Hz through the Sound Blaster at %Xh\n", run.bytes_played,
                unsigned{SAMPLE_RATE_HZ}, unsigned{run.card_base});
  }
  return status;
}
