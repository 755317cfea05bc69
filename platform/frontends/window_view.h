#pragma once
// The SDL window and what it draws: the monitor picture at 4:3, centred on black, enlarged by
// whole factors with nearest-neighbour and then smoothed onto the window's size, so pixels stay
// crisp and every scan line gets the same height.
#include <SDL.h>

#include "platform/frontends/picture_fit.h"
#include "platform/vga_render.h"

struct WindowView {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* source;  // the picture at its own size
  int source_width;
  int source_height;
  SDL_Texture* prescaled;  // the picture enlarged by whole factors
  PrescaleSize prescaled_size;
  int max_texture_width;
  int max_texture_height;
  bool fullscreen;
};

// Initialises SDL's video and opens the window. False (SDL's reason on stderr) when there is
// no display to open it on.
bool open_window_view(WindowView& view, const char* title);
void close_window_view(WindowView& view);

// Takes a new picture into the window (drawn by the next draw_window_view).
void upload_picture(WindowView& view, const ScreenPicture& picture);
void draw_window_view(WindowView& view);
void toggle_fullscreen(WindowView& view);
// After the renderer lost its textures: everything must be uploaded again.
void drop_window_textures(WindowView& view);
