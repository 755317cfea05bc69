/*
 * Runs a program on a newly created machine with the real clock on, using a headless recorder as
 * its front-end. The recorder lives only inside run_plain. It is closed before launch_program
 * destroys the machine, because closing still reads the machine.
 */
#include "platform/frontends/launch.h"

#include "platform/headless.h"

namespace {

int run_plain(Machine& machine, ProgramEntry entry, int argc, char** argv) {
  HeadlessOptions options{};
  options.plain_console = true;
  options.keys_from_stdin = true;
  HeadlessRecorder recorder{};
  if (!open_headless_recorder(recorder, options)) return 1;
  machine.frontend = headless_frontend(recorder);
  int status = run_machine_program(machine, entry, argc, argv);
  close_headless_recorder(recorder, machine);
  return status;
}

}  // namespace

int launch_program(ProgramEntry entry, int argc, char** argv) {
  MachineConfig config = default_machine_config();
  config.real_clock = true;
  Machine* machine = create_machine(config);
  int status = run_plain(*machine, entry, argc, argv);
  destroy_machine(machine);
  return status;
}
