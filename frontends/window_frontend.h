#pragma once
// The SDL window as the machine's monitor, keyboard and loudspeaker. The program runs on a
// thread of its own, so a present that waits for the host's vertical blank never holds the
// machine up; the window's thread shows the newest picture the machine has finished and hands
// keys and the close over to it.
#include "frontends/launch_options.h"
#include "platform/machine.h"

// Runs the program in a window and gives its exit status, or -1 when no window could be opened
// (nothing has run then).
int run_in_window(Machine& machine, const ProgramSpec& program, int argc, char** argv,
                  const LaunchOptions& options);
