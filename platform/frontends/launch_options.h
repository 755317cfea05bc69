#pragma once
// How a program wants to be shown by launch_program.

// The status launch_program gives when no front-end could run the program.
constexpr int LAUNCH_FAILED_STATUS = 1;

struct LaunchOptions {
  const char* title;        // the window's title
  const char* name;         // for messages and screenshot file names
  bool hold_final_screen;   // the window stays up with the last picture until a key or a close
  bool print_final_screen;  // the last text screen goes to standard output at the end
  bool plain_allowed;       // without a window or a terminal the plain run may stand in (a
                            // program that needs someone watching asks for false)
};

// Glimmerhold's way: titled "Glimmerhold", named "glimmerhold", the final screen held and printed, plain allowed.
LaunchOptions default_launch_options();
