/*
 * Turns the character cells of the machine's text memory into UTF-8 lines, and trims that text
 * further before it goes to standard output.
 */
#include "base/pc.h"
#include "frontends/final_screen.h"

#include <cstdio>

#include "base/cp437.h"

namespace {
}

std::string text_screen_utf8(const Machine& machine) {
  std::string out;
  const uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    std::string line;
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
      char bytes[4];
      // A cell is two bytes and only the first, the character, is read; the colour byte after it
      // is skipped.
      line.append(bytes, static_cast<size_t>(cp437_to_utf8(text[(row * TEXT_COLUMNS + column) * 2], bytes)));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

std::string final_screen_text(const Machine& machine) {
  if (machine.vga.mode == VIDEO_MODE_13H) return std::string();
  std::string text = text_screen_utf8(machine);
  // Two newlines are asked for so that the last written line keeps its own.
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
