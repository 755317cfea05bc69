/*
 * Turns the machine's last text screen into UTF-8 and writes it to standard output, giving nothing
 * in mode 13h.
 */
#include "base/pc.h"
#include "platform/frontends/final_screen.h"

#include <cstdio>

#include "platform/headless.h"

namespace {
}

std::string final_screen_text(const Machine& machine) {
  if (machine.vga.mode == VIDEO_MODE_13H) return std::string();
  std::string text = text_screen_utf8(machine);
  // Three closing newlines shrink to one; a blank screen is left with one alone, which then counts
  // as empty.
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') {
    text.pop_back();
  }
  if (text == "\n") text.clear();
  return text;
}

void print_final_screen(const Machine& machine) {
  std::string text = final_screen_text(machine);
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
