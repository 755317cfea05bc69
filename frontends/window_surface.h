#pragma once
// The window's software way: the picture scaled on the CPU into the window's framebuffer.
#include "frontends/window_view.h"

void surface_take_picture(SurfacePath& path, const ScreenPicture& picture);
void surface_draw(SurfacePath& path, SDL_Window* window, bool everything);
