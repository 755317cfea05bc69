#pragma once
// The browser page as the machine's monitor and keyboard. The machine runs on the page's only
// thread; each wait of the real clock gives the browser its turn (the page's glue resumes the
// program when the wake time comes or a key arrives), so the page spends no CPU between the
// machine's events. Pictures go to the page's canvas as RGBA, keys come from its keyboard events
// through the window's key mapping (the DOM's key positions are the same USB usages that SDL's
// scancodes number).
#include <cstdint>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/vga_render.h"

struct WebFrontend {
  ScreenState last_state;  // what the canvas shows
  ScreenState next_state;
  bool have_last;
  ScreenPicture picture;
  std::vector<uint8_t> rgba;
  bool restart_requested;
};

Frontend web_frontend(WebFrontend& page);

// Runs the program on fresh machines until it ends without the page's restart; after each end
// the last picture stays on the canvas and the page waits for its restart button.
[[noreturn]] void run_show_in_page(const ProgramSpec& program, const char* program_path);
