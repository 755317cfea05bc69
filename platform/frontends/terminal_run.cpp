/*
 * Runs one program with the terminal as its monitor: the session opens first, then the front-end
 * is hooked in, and both are undone after the run. A result of -1 means the program never started;
 * a run's own status is masked to 0..255, so the two cannot be confused.
 */
#include "platform/frontends/terminal_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/frontends/final_screen.h"
#include "platform/frontends/terminal_colour.h"
#include "platform/frontends/terminal_frontend.h"
#include "platform/frontends/terminal_session.h"
#include "platform/program_path.h"

int run_in_terminal(Machine& machine, ProgramEntry entry, int argc, char** argv,
                    const LaunchOptions& options) {
  if (terminal_kind(std::getenv("TERM"), nullptr).dumb) {
    std::fprintf(stderr, "%s: TERM is dumb: the terminal cannot show the picture\n", program_name());
    return -1;
  }
  if (!open_terminal_session()) return -1;
  std::unique_ptr<TerminalFrontend> terminal(new TerminalFrontend());
  machine.frontend = terminal_frontend(*terminal);
  paint_terminal_now(machine, *terminal);
  int status = run_machine_program(machine, entry, argc, argv);
  // The front-end was built on an object that dies on return, so the machine must not keep it.
  machine.frontend = Frontend{};
  close_terminal_session();
  // Back on the normal screen: the last text screen stays there, the prompt comes below it.
  if (options.print_final_screen) print_final_screen(machine);
  return status;
}
