#pragma once
// Runs a program on a fresh virtual PC at real speed, on the best monitor at hand: a window when
// a display can be opened, the terminal when standard input and output are terminals, otherwise
// the plain headless run (console text to standard output, keys from standard input).
// GLIMMERHOLD_FRONTEND=window|terminal|plain asks for one of them only.
#include "frontends/launch_options.h"
#include "platform/machine.h"

// The status launch_program gives when no front-end could run the program.
constexpr int LAUNCH_FAILED_STATUS = 1;
// What launch_program gives, instead of an exit status, when the host refused memory on the
// way; the caller says so in its own words and exits with 1.
constexpr int LAUNCH_OUT_OF_MEMORY = -2;

// Glimmerhold's way: titled "Glimmerhold", named "glimmerhold", the final screen held and
// printed, plain allowed.
LaunchOptions default_launch_options();

// Gives the program's exit status, or LAUNCH_OUT_OF_MEMORY.
int launch_program(ProgramEntry entry, int argc, char** argv);
int launch_program_with(ProgramEntry entry, int argc, char** argv, const LaunchOptions& options);
