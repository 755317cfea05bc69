#include "frontends/window_view.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GLIMMER_HAVE_X11)
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/window_surface.h"
#include "platform/program_path.h"

namespace {

void destroy_texture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

// Whether the display can give OpenGL on a graphics card. An X server that offers direct
// rendering (DRI2, DRI3, or NVIDIA's own) can; one that does not would only give Mesa's
// software rasteriser. Other displays (Wayland) are taken to have a card. SDL's own
// SDL_RENDER_DRIVER decides when it is set.
bool graphics_card_likely(SDL_Window* window) {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver != nullptr && driver[0] != '\0') return std::strcmp(driver, "software") != 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GLIMMER_HAVE_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    int opcode, event, error;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
      if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
    }
    return false;
  }
#endif
  return true;
}

SDL_Renderer* create_renderer(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  return renderer;
}

bool prescale_fits(const RendererPath& gpu, const PrescaleSize& size) {
  if (SDL_RenderTargetSupported(gpu.renderer) != SDL_TRUE) return false;
  if (gpu.max_texture_width > 0 && size.width > gpu.max_texture_width) return false;
  if (gpu.max_texture_height > 0 && size.height > gpu.max_texture_height) return false;
  return true;
}

// The enlarged copy, made again for each draw (the picture or the window may have changed).
SDL_Texture* prescaled_picture(RendererPath& gpu, const PictureRect& target) {
  PrescaleSize size = prescale_size(gpu.source_width, gpu.source_height, target);
  if (size.width == gpu.source_width && size.height == gpu.source_height) return gpu.source;
  if (!prescale_fits(gpu, size)) return gpu.source;
  if (gpu.prescaled == nullptr || size.width != gpu.prescaled_size.width ||
      size.height != gpu.prescaled_size.height) {
    destroy_texture(gpu.prescaled);
    gpu.prescaled = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      size.width, size.height);
    if (gpu.prescaled == nullptr) return gpu.source;
    SDL_SetTextureScaleMode(gpu.prescaled, SDL_ScaleModeLinear);
    gpu.prescaled_size = size;
  }
  if (SDL_SetRenderTarget(gpu.renderer, gpu.prescaled) != 0) return gpu.source;
  SDL_RenderCopy(gpu.renderer, gpu.source, nullptr, nullptr);
  SDL_SetRenderTarget(gpu.renderer, nullptr);
  return gpu.prescaled;
}

void renderer_upload(RendererPath& gpu, const ScreenPicture& picture) {
  if (gpu.source == nullptr || gpu.source_width != picture.width ||
      gpu.source_height != picture.height) {
    destroy_texture(gpu.source);
    gpu.source = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   picture.width, picture.height);
    if (gpu.source == nullptr) return;
    SDL_SetTextureScaleMode(gpu.source, SDL_ScaleModeNearest);
    gpu.source_width = picture.width;
    gpu.source_height = picture.height;
  }
  SDL_UpdateTexture(gpu.source, nullptr, picture.rgb.data(), picture.width * 3);
}

void renderer_draw(RendererPath& gpu) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(gpu.renderer, &width, &height);
  SDL_SetRenderDrawColor(gpu.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gpu.renderer);
  if (gpu.source != nullptr) {
    PictureRect target = fit_picture(width, height);
    SDL_Texture* texture = prescaled_picture(gpu, target);
    SDL_Rect rect{target.x, target.y, target.width, target.height};
    SDL_RenderCopy(gpu.renderer, texture, nullptr, &rect);
  }
  // Waits for the host's vertical blank: no tearing. Only the window's thread waits here.
  SDL_RenderPresent(gpu.renderer);
}

bool open_renderer(WindowView& view) {
  view.gpu.renderer = create_renderer(view.window);
  if (view.gpu.renderer == nullptr) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(view.gpu.renderer, &info) == 0) {
    view.gpu.max_texture_width = info.max_texture_width;
    view.gpu.max_texture_height = info.max_texture_height;
  }
  SDL_SetRenderDrawColor(view.gpu.renderer, 0, 0, 0, 255);
  SDL_RenderClear(view.gpu.renderer);
  SDL_RenderPresent(view.gpu.renderer);
  return true;
}

bool open_surface(WindowView& view) {
  // SDL would otherwise put this framebuffer on OpenGL too.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The first picture, a moment later, fills the whole framebuffer.
  if (SDL_GetWindowSurface(view.window) == nullptr) return false;
  view.cpu.all_dirty = true;
  return true;
}

bool variable_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool open_window_view(WindowView& view, const char* title) {
  view = WindowView{};
  // Keys go by their position, as on a PC without a keyboard driver; the window never composes
  // text. Xlib would otherwise parse the whole Compose table of the locale while SDL opens the
  // display, the largest part of the time before the first picture.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  bool driver_asked = variable_set("SDL_VIDEODRIVER");
  if (!driver_asked && !variable_set("DISPLAY") && !variable_set("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: no window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                 program_name());
    return false;
  }
  // Only the drivers of the displays that are named. Left to itself SDL would fall back to its
  // offscreen driver and run a window nobody sees; a display that does not answer is one
  // failure with its reason.
  if (!driver_asked) {
    bool x11 = variable_set("DISPLAY");
    bool wayland = variable_set("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && x11 ? "x11,wayland" : wayland ? "wayland" : "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: no window: %s\n", program_name(), SDL_GetError());
    return false;
  }
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  PictureRect size = initial_window_size(desktop.w, desktop.h);
  view.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  bool opened = false;
  if (view.window != nullptr) {
    view.use_renderer = graphics_card_likely(view.window) && open_renderer(view);
    opened = view.use_renderer || open_surface(view);
  }
  if (!opened) {
    std::fprintf(stderr, "%s: no window: %s\n", program_name(), SDL_GetError());
    close_window_view(view);
    return false;
  }
  SDL_SetWindowMinimumSize(view.window, 320, 240);
  SDL_StopTextInput();
  return true;
}

void close_window_view(WindowView& view) {
  destroy_texture(view.gpu.prescaled);
  destroy_texture(view.gpu.source);
  if (view.gpu.renderer != nullptr) SDL_DestroyRenderer(view.gpu.renderer);
  if (view.window != nullptr) SDL_DestroyWindow(view.window);
  view.gpu.renderer = nullptr;
  view.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void upload_picture(WindowView& view, const ScreenPicture& picture) {
  view.have_picture = true;
  if (view.use_renderer) {
    renderer_upload(view.gpu, picture);
  } else {
    surface_take_picture(view.cpu, picture);
  }
}

void draw_window_view(WindowView& view, bool everything) {
  if (view.use_renderer) {
    renderer_draw(view.gpu);
  } else {
    surface_draw(view.cpu, view.window, everything);
  }
}

void toggle_fullscreen(WindowView& view) {
  view.fullscreen = !view.fullscreen;
  if (view.fullscreen) {
    SDL_GetWindowSize(view.window, &view.windowed_width, &view.windowed_height);
    SDL_SetWindowFullscreen(view.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(view.window, 0);
    // Where no window manager took the window to full screen, SDL still thinks it has that
    // size: give it its own back.
    SDL_SetWindowSize(view.window, view.windowed_width, view.windowed_height);
  }
  SDL_ShowCursor(view.fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

void drop_window_textures(WindowView& view) {
  destroy_texture(view.gpu.prescaled);
  destroy_texture(view.gpu.source);
}
