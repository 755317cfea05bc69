#pragma once
// How a program wants to be shown by launch_program.

struct LaunchOptions {
  const char* title;        // the window's title; also the screenshots' name prefix
  bool hold_final_screen;   // the window stays up with the last picture until a key or a close
  bool print_final_screen;  // the last text screen goes to standard output at the end
};

// Glimmerhold's way: both, titled "Glimmerhold".
LaunchOptions default_launch_options();
