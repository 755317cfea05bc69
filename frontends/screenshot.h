#pragma once
// A PNG of the monitor picture as the monitor shows it: 4:3, both modes at the same size.
#include <string>

#include "platform/vga_render.h"

// 1600x1200: whole factors for mode 13h (5 x 6) and for the text mode's lines (3), so the
// picture stays sharp.
constexpr int SCREENSHOT_WIDTH = 1600;
constexpr int SCREENSHOT_HEIGHT = 1200;

// A name in the current directory that is not taken yet: PREFIX-YYYYMMDD-HHMMSS[-N].png.
std::string free_screenshot_name(const char* prefix);
// False when the file cannot be written.
bool write_screenshot(const ScreenPicture& picture, const std::string& path);
