#pragma once
// The last text screen left in the terminal the program was started from, as a DOS screen
// stayed up after a program ended: the credits remain readable.
#include <string>

#include "platform/machine.h"

// The text screen as UTF-8, 25 lines, trailing blanks removed.
std::string text_screen_utf8(const Machine& machine);
// The text screen as UTF-8 lines without the empty lines below the last written one; empty when
// the machine is not in a text mode.
std::string final_screen_text(const Machine& machine);
void print_final_screen(const Machine& machine);
