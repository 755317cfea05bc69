#pragma once
// A whole run on the terminal: session up, program, session down, last text screen printed.
#include "frontends/launch_options.h"
#include "platform/machine.h"

// The program's exit status, or -1 when the terminal could not be set up (nothing has run).
int run_in_terminal(Machine& machine, const ProgramSpec& program, int argc, char** argv,
                    const LaunchOptions& options);
