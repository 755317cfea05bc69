#pragma once
// Runs a program on a fresh virtual PC at real speed, on the best monitor at hand: a window when
// a display can be opened, the terminal when standard input and output are terminals, otherwise
// the plain headless run (console text to standard output, keys from standard input).
// GLIMMERHOLD_FRONTEND=window|terminal|plain asks for one of them only.
#include "platform/frontends/launch_options.h"
#include "platform/machine.h"

// Gives the program's exit status.
int launch_program(ProgramEntry entry, int argc, char** argv);
int launch_program_with(ProgramEntry entry, int argc, char** argv, const LaunchOptions& options);
