/*
 * Shows the machine's picture in an SDL window through two textures. An upload fills the source
 * texture; each draw enlarges it into a second, render-target texture and stretches that onto the
 * fitted rectangle. Where the enlarged copy cannot be had, the source is drawn directly. A null
 * texture pointer means "create it again", which is how size changes, failures and lost textures
 * are all recovered.
 */
#include "platform/frontends/window_view.h"

#include <cstdio>

namespace {

void destroy_texture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

SDL_Renderer* create_renderer(SDL_Window* window) {
  // Presents wait for the host's vertical blank, so they never tear; the machine runs on its own
  // thread and never waits for them.
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  // The last resort takes whatever renderer SDL offers, without asking for the wait on vertical
  // blank.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  return renderer;
}

bool prescale_fits(const WindowView& view, const PrescaleSize& size) {
  if (SDL_RenderTargetSupported(view.renderer) != SDL_TRUE) return false;
  // A limit of 0 means the renderer named none, so that side is not checked.
  if (view.max_texture_width > 0 && size.width > view.max_texture_width) return false;
  if (view.max_texture_height > 0 && size.height > view.max_texture_height) return false;
  return true;
}

// The enlarged copy, made again for each draw (the picture or the window may have changed).
SDL_Texture* prescaled_picture(WindowView& view, const PictureRect& target) {
  PrescaleSize size = prescale_size(view.source_width, view.source_height, target);
  if (size.width == view.source_width && size.height == view.source_height) return view.source;
  if (!prescale_fits(view, size)) return view.source;
  // The null test matters: prescaled_size keeps its old value after the texture is dropped or
  // could not be created.
  if (view.prescaled == nullptr || size.width != view.prescaled_size.width ||
      size.height != view.prescaled_size.height) {
    destroy_texture(view.prescaled);
    view.prescaled = SDL_CreateTexture(view.renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_TARGET, size.width, size.height);
    if (view.prescaled == nullptr) return view.source;
    SDL_SetTextureScaleMode(view.prescaled, SDL_ScaleModeLinear);
    view.prescaled_size = size;
  }
  if (SDL_SetRenderTarget(view.renderer, view.prescaled) != 0) return view.source;
  // The source's nearest-neighbour mode applies here, so whole factors repeat pixels without
  // blending; the linear mode set above acts only when the copy is drawn to the window.
  SDL_RenderCopy(view.renderer, view.source, nullptr, nullptr);
  // Without this the caller's copy and present would not reach the window.
  SDL_SetRenderTarget(view.renderer, nullptr);
  return view.prescaled;
}

}  // namespace

bool open_window_view(WindowView& view, const char* title) {
  // Old handles are overwritten, not released, so a view that is open must be closed before it is
  // opened again.
  view = WindowView{};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "glimmerhold: no window: %s\n", SDL_GetError());
    return false;
  }
  // These values stand in when the desktop's bounds cannot be read.
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  PictureRect size = initial_window_size(desktop.w, desktop.h);
  view.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (view.window != nullptr) view.renderer = create_renderer(view.window);
  if (view.window == nullptr || view.renderer == nullptr) {
    // The reason is printed before the clean-up, whose own SDL calls could replace it.
    std::fprintf(stderr, "glimmerhold: no window: %s\n", SDL_GetError());
    close_window_view(view);
    return false;
  }
  SDL_SetWindowMinimumSize(view.window, 320, 240);
  SDL_RendererInfo info{};
  // If the query fails both limits stay 0, which prescale_fits takes as unlimited.
  if (SDL_GetRendererInfo(view.renderer, &info) == 0) {
    view.max_texture_width = info.max_texture_width;
    view.max_texture_height = info.max_texture_height;
  }
  SDL_StopTextInput();
  // Shows black until the first picture is uploaded.
  SDL_SetRenderDrawColor(view.renderer, 0, 0, 0, 255);
  SDL_RenderClear(view.renderer);
  SDL_RenderPresent(view.renderer);
  return true;
}

// Also clears up a half-opened view, since each handle is tested. Textures go before their
// renderer, because destroying the renderer frees its textures and would leave these pointers
// dangling.
void close_window_view(WindowView& view) {
  destroy_texture(view.prescaled);
  destroy_texture(view.source);
  if (view.renderer != nullptr) SDL_DestroyRenderer(view.renderer);
  if (view.window != nullptr) SDL_DestroyWindow(view.window);
  view.renderer = nullptr;
  view.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void upload_picture(WindowView& view, const ScreenPicture& picture) {
  if (view.source == nullptr || view.source_width != picture.width ||
      view.source_height != picture.height) {
    destroy_texture(view.source);
    view.source = SDL_CreateTexture(view.renderer, SDL_PIXELFORMAT_RGB24,
                                    SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
    // The pointer stays null, so draws show plain black and the next upload tries again.
    if (view.source == nullptr) return;
    SDL_SetTextureScaleMode(view.source, SDL_ScaleModeNearest);
    view.source_width = picture.width;
    view.source_height = picture.height;
  }
  // Rows are packed at three bytes a pixel: a picture 640 wide has a pitch of 1920.
  SDL_UpdateTexture(view.source, nullptr, picture.rgb.data(), picture.width * 3);
}

void draw_window_view(WindowView& view) {
  int width = 0;
  int height = 0;
  // The size is asked in pixels, which on a high-DPI display can exceed the window's size in
  // screen units.
  SDL_GetRendererOutputSize(view.renderer, &width, &height);
  SDL_SetRenderDrawColor(view.renderer, 0, 0, 0, 255);
  SDL_RenderClear(view.renderer);
  if (view.source != nullptr) {
    PictureRect target = fit_picture(width, height);
    SDL_Texture* texture = prescaled_picture(view, target);
    SDL_Rect rect{target.x, target.y, target.width, target.height};
    SDL_RenderCopy(view.renderer, texture, nullptr, &rect);
  }
  SDL_RenderPresent(view.renderer);
}

void toggle_fullscreen(WindowView& view) {
  view.fullscreen = !view.fullscreen;
  // The desktop kind of fullscreen keeps the display's current mode; 0 returns to a window.
  SDL_SetWindowFullscreen(view.window, view.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(view.fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

// The stored sizes stay, but the null pointers alone make the next upload and draw create both
// textures afresh.
void drop_window_textures(WindowView& view) {
  destroy_texture(view.prescaled);
  destroy_texture(view.source);
}
