#pragma once
// Runs a program on a fresh virtual PC at real speed, on the best monitor at hand: a window when
// a display can be opened, the terminal when standard input and output are terminals, otherwise
// the plain headless run (console text to standard output, keys from standard input).
// GLIMMERHOLD_FRONTEND=window|terminal|plain asks for one of them only.
#include "base/result_code.h"
#include "frontends/launch_options.h"
#include "platform/machine.h"

// The status launch_program gives when no front-end could run the program.
constexpr int LAUNCH_FAILED_STATUS = 1;
// launch_program gives RESULT_NO_MEMORY instead of an exit status when the host refused memory
// on the way; the caller says so in its own words and exits with 1.

// Glimmerhold's way: titled "Glimmerhold", named "glimmerhold", the final screen held and
// printed, plain allowed.
LaunchOptions default_launch_options();

// Gives the program's exit status, or RESULT_NO_MEMORY.
int launch_program(const ProgramSpec& program, int argc, char** argv);
int launch_program_with(const ProgramSpec& program, int argc, char** argv,
                        const LaunchOptions& options);
