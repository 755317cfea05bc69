#pragma once
// The SDL window and what it draws: the monitor picture at 4:3, centred on black, crisp (whole
// enlargements stay sharp pixels, the rest blends only at pixel edges) with every scan line the
// same height.
//
// Two ways to get it there. With a graphics card, SDL's renderer: the picture is enlarged by
// whole factors with nearest-neighbour, then smoothed onto the window by the card, and presents
// wait for the host's vertical blank, so they never tear. Without one (a display that only has
// software OpenGL, such as Xvfb), rendering through software OpenGL costs far more CPU and memory
// than the show itself: the picture is then scaled by area on the CPU straight into the window's
// framebuffer, only the rows that changed.
#include <SDL.h>

#include "frontends/area_scale.h"
#include "frontends/picture_fit.h"
#include "platform/vga_render.h"

struct RendererPath {
  SDL_Renderer* renderer;
  SDL_Texture* source;  // the picture at its own size
  int source_width;
  int source_height;
  SDL_Texture* prescaled;  // the picture enlarged by whole factors
  PrescaleSize prescaled_size;
  int max_texture_width;
  int max_texture_height;
};

struct SurfacePath {
  AreaScaler scaler;
  ScreenPicture picture;  // the picture last taken
  int dirty_first;        // source rows changed since the last draw; first > last when none
  int dirty_last;
  PictureRect placed;     // where the picture went in the framebuffer at the last draw
  bool all_dirty;
};

struct WindowView {
  SDL_Window* window;
  bool use_renderer;
  RendererPath gpu;
  SurfacePath cpu;
  bool have_picture;
  bool fullscreen;
  int windowed_width;  // the size to go back to from full screen
  int windowed_height;
};

// Initialises SDL's video and opens the window. False (SDL's reason on stderr) when there is
// no display to open it on.
bool open_window_view(WindowView& view, const char* title);
void close_window_view(WindowView& view);

// Takes a new picture into the window (drawn by the next draw_window_view).
void upload_picture(WindowView& view, const ScreenPicture& picture);
// `everything`: the window changed size or was uncovered, not only the picture.
void draw_window_view(WindowView& view, bool everything);
void toggle_fullscreen(WindowView& view);
// After the renderer lost its textures: everything must be uploaded again.
void drop_window_textures(WindowView& view);
