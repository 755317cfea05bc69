// flictool sample: the built-in sample through the Sound Blaster player, on the window's audio,
// or headless on the virtual clock into a WAV file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/sample/sample_data.h"
#include "platform/dos.h"
#include "platform/frontends/launch.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "sound/sample_player.h"
#include "tools/flictool/commands.h"

namespace {

const char USAGE[] =
    "usage: flictool sample [--wav FILE] [--card BASE]\n"
    "\n"
    "Finds the Sound Blaster on the ports 210h..260h, plays the built-in sample once through\n"
    "its direct output, one byte per timer interrupt, and stops.\n"
    "\n"
    "  --wav FILE   run headless on the virtual clock and write the bytes the card received\n"
    "               as a WAV file (8-bit unsigned mono) instead of playing them\n"
    "  --card BASE  with --wav: the virtual card's base port in hex (210..260, default 220),\n"
    "               or 'none' for a machine without a card\n"
    "\n"
    "Exits with 0 when the sample was played, 1 when no card answered or the WAV could not be\n"
    "written, 2 for bad arguments.\n";

constexpr int NO_CARD_STATUS = 1;

struct SampleArgs {
  std::string wav_path;
  bool card_given;
  uint16_t card_base;
};

bool parse_card(const char* text, uint16_t* base) {
  if (std::strcmp(text, "none") == 0) {
    *base = 0;
    return true;
  }
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 16);
  if (end == text || *end != '\0' || value == 0 || value > 0xFFF0) return false;
  *base = static_cast<uint16_t>(value);
  return true;
}

// -1 to go on, else the exit status.
int parse_args(int argc, char** argv, SampleArgs& args) {
  args.card_base = default_machine_config().sound_base;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg == "--wav" && has_value) {
      args.wav_path = argv[++i];
    } else if (arg == "--card" && has_value) {
      if (!parse_card(argv[++i], &args.card_base)) {
        std::fprintf(stderr, "flictool sample: bad --card '%s' (want a hex port or 'none')\n",
                     argv[i]);
        return 2;
      }
      args.card_given = true;
    } else {
      std::fprintf(stderr, "flictool sample: unexpected argument '%s'\n%s", arg.c_str(), USAGE);
      return 2;
    }
  }
  if (args.card_given && args.wav_path.empty()) {
    std::fprintf(stderr, "flictool sample: --card needs --wav (the window runs the default PC)\n");
    return 2;
  }
  return -1;
}

// The program that runs on the virtual PC.
int play_builtin_sample(int, char**) {
  sample_player = SAMPLE_PLAYER_INITIAL;
  if (detect_sound_blaster() == 0) return NO_CARD_STATUS;
  start_sample(SAMPLE_RATE_HZ, SAMPLE_BYTES);
  // The player owns the timer, so the clock stands still: each reading waits out one timer
  // interrupt, which is the handler's turn to send a byte.
  while (sample_player.done == 0) dos_elapsed_ms();
  stop_sample();
  return 0;
}

char PROGRAM_NAME[] = "SAMPLE.EXE";

int run_headless(const SampleArgs& args) {
  MachineConfig config = default_machine_config();
  config.sound_base = args.card_base;
  HeadlessOptions options{};
  options.wav_path = args.wav_path;
  options.wav_rate_hz = SAMPLE_RATE_HZ;
  HeadlessRecorder recorder{};
  if (!open_headless_recorder(recorder, options)) return 1;
  Machine* machine = create_machine(config);
  machine->frontend = headless_frontend(recorder);
  char* program_argv[] = {PROGRAM_NAME, nullptr};
  int status = run_machine_program(*machine, play_builtin_sample, 1, program_argv);
  close_headless_recorder(recorder, *machine);
  destroy_machine(machine);
  if (status == NO_CARD_STATUS) {
    std::remove(args.wav_path.c_str());
    return status;
  }
  if (recorder.wav.failed) return 1;
  std::printf("wrote %s: %u bytes of 8-bit mono at %u Hz\n", args.wav_path.c_str(),
              recorder.wav.data_bytes, unsigned{SAMPLE_RATE_HZ});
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
  options.name = "flictool-sample";
  options.hold_final_screen = false;
  options.print_final_screen = false;
  int status = args.wav_path.empty() ? launch_program_with(play_builtin_sample, 1, program_argv, options)
                                     : run_headless(args);
  if (status == NO_CARD_STATUS) {
    std::fprintf(stderr, "flictool sample: no Sound Blaster answered on the ports 210h..260h\n");
  } else if (status == 0 && args.wav_path.empty()) {
    std::printf("played %u bytes at %u Hz through the Sound Blaster at %Xh\n",
                sample_player.position, unsigned{SAMPLE_RATE_HZ}, sample_player.base_port);
  }
  return status;
}
