#pragma once
// The plain run, for when there is neither a display nor a terminal: no picture, the console
// text on standard output as UTF-8 and the bytes on standard input as typed keys, on the real
// clock. Once standard input is at its end each key wait gets Enter, so the run never hangs
// waiting for a key that cannot come; a program that only a key ends (end_at_input_end) ends
// there.
#include "frontends/launch_options.h"
#include "platform/machine.h"

// The program's exit status; 1 when standard output could not be written (said on stderr).
int run_plain(Machine& machine, const ProgramSpec& program, int argc, char** argv,
              const LaunchOptions& options);
