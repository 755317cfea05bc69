#pragma once
// Entering mode 13h for the animation and giving the previous video mode back afterwards.
#include <cstdint>

#include "base/pc.h"
#include "base/result_code.h"
#include "devices/display_surface.h"

// BIOS video service: set a mode (always answers 1; the BIOS reports nothing) and read it back.
uint16_t set_video_mode(uint8_t mode);
uint8_t get_video_mode();

// 0 with the surface on mode-13h memory, or RESULT_DISPLAY_FAILED when the adapter did not
// enter the mode (the previous mode is then set again and only `saved_mode` is kept).
ResultCode open_display(DisplaySurface& surface);
// Restores the saved mode and clears the surface; does nothing for a surface that is not open.
void close_display(DisplaySurface& surface);
