#pragma once
// The program's entry and its fixed flow: logo, prompt, animation, banners, credits.
#include <cstdint>

constexpr uint16_t BANNER_ROW = 4;
constexpr int32_t BANNER_HOLD_MS = 1000;

int presentation_main(int argc, char** argv);
// Text mode, "Error:  Not enough Memory!", exit status 1.
[[noreturn]] void fail_out_of_memory();
