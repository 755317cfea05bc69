#pragma once
// How a program wants to be shown by the front-end that runs it.

struct LaunchOptions {
  const char* title;        // the window's title
  const char* name;         // for messages and screenshot file names
  bool hold_final_screen;   // the window stays up with the last picture until a key or a close
  bool print_final_screen;  // the last text screen goes to standard output at the end
  bool plain_allowed;       // without a window or a terminal the plain run may stand in (a
                            // program that needs someone watching asks for false)
  bool end_at_input_end;    // the plain run ends the program when standard input ends (for one
                            // that only a key ends, which nobody can press any more)
};
