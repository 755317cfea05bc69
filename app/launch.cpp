/*
 * Picks how to show a program and runs it there. Environment settings and the state of standard
 * input and output give an ordered list of front-end kinds, and each is tried on a machine created
 * for that attempt. The first status of zero or more ends the search, as does running out of
 * memory; any other negative status moves on to the next kind. Bad settings are refused before a
 * machine exists.
 */
#include "app/launch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/frontend_choice.h"
#include "frontends/local_ticks.h"
#include "frontends/plain_run.h"
#include "frontends/terminal_colour.h"
#include "frontends/terminal_pixels.h"
#include "frontends/terminal_run.h"
#include "platform/program_path.h"
#ifdef GLIMMER_HAVE_SDL2
#include "frontends/window_frontend.h"
#endif

namespace {

// A variable set to an empty string counts as unset. Nothing is opened here, so the window may
// still turn out to be unavailable, and the launch loop then falls through to the next kind.
bool display_named() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// -1 when that front-end cannot be had here; the machine has not run then.
int run_on(FrontendKind kind, Machine& machine, const ProgramSpec& program, int argc, char** argv,
           const LaunchOptions& options) {
  switch (kind) {
    case FrontendKind::WINDOW:
#ifdef GLIMMER_HAVE_SDL2
      return run_in_window(machine, program, argc, argv, options);
#else
      std::fprintf(stderr, "%s: built without the window\n", program_name());
      return -1;
#endif
    case FrontendKind::TERMINAL:
      return run_in_terminal(machine, program, argc, argv, options);
    case FrontendKind::PLAIN:
      return run_plain(machine, program, argc, argv, options);
  }
  // Reached only if kind holds a value outside the three enumerators, which its uint8_t base
  // permits.
  return -1;
}

}  // namespace

LaunchOptions default_launch_options() {
  LaunchOptions options{};
  options.title = "Glimmerhold";
  options.name = "glimmerhold";
  options.hold_final_screen = true;
  options.print_final_screen = true;
  options.plain_allowed = true;
  options.end_at_input_end = false;
  return options;
}

int launch_program(const ProgramSpec& program, int argc, char** argv) {
  return launch_program_with(program, argc, argv, default_launch_options());
}

int launch_program_with(const ProgramSpec& program, int argc, char** argv,
                        const LaunchOptions& options) {
  const char* requested = std::getenv("GLIMMERHOLD_FRONTEND");
  // A dumb terminal cannot place a character: the plain run serves it better.
  bool terminal_io = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 &&
                     !terminal_kind(std::getenv("TERM"), nullptr).dumb;
  FrontendCandidates candidates = frontend_candidates(requested, display_named(), terminal_io);
  if (candidates.bad_request) {
    std::fprintf(stderr, "%s: GLIMMERHOLD_FRONTEND is '%s'; use window, terminal or plain\n",
                 program_name(), requested);
    return LAUNCH_FAILED_STATUS;
  }
  const char* graphics = std::getenv("GLIMMERHOLD_TERMINAL_GRAPHICS");
  TerminalGraphics graphics_kind;
  // Parsed this early so that a bad name stops the launch before any front-end starts; an unset or
  // empty variable passes.
  if (graphics != nullptr && graphics[0] != '\0' && !parse_terminal_graphics(graphics, &graphics_kind)) {
    std::fprintf(stderr, "%s: GLIMMERHOLD_TERMINAL_GRAPHICS is '%s'; use sixel, kitty or blocks\n",
                 program_name(), graphics);
    return LAUNCH_FAILED_STATUS;
  }
  MachineConfig config = default_machine_config();
  config.real_clock = true;
  for (int i = 0; i < candidates.count; ++i) {
    bool asked_for = requested != nullptr && requested[0] != '\0';
    // Naming plain outright overrides plain_allowed: with it false, GLIMMERHOLD_FRONTEND=plain
    // still runs, while an unset or empty variable ends here with the message.
    if (candidates.kinds[i] == FrontendKind::PLAIN && !options.plain_allowed && !asked_for) {
      std::fprintf(stderr, "%s: no display and no terminal to show it on\n", program_name());
      return LAUNCH_FAILED_STATUS;
    }
    // The BIOS reads the time of day when the machine is switched on.
    config.start_ticks = bios_ticks_now();
    Machine* machine = create_machine(config);
    int status = run_on(candidates.kinds[i], *machine, program, argc, argv, options);
    // The flag lives in the machine, so it must be read before destroy_machine, and it replaces
    // whatever status the front-end gave.
    if (machine->host_out_of_memory) status = RESULT_NO_MEMORY;
    destroy_machine(machine);
    if (status == RESULT_NO_MEMORY) return status;
    if (status >= 0) return status;
  }
  return LAUNCH_FAILED_STATUS;
}
