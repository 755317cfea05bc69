/*
 * Keeps a copy of the last picture and repaints just the part of the window's framebuffer that
 * differs from it. Taking a picture compares it row by row with the copy and widens one band of
 * changed source rows. Drawing maps that band to output rows, scales them and pushes that strip to
 * the window, or repaints everything when the size or place changed. Several pictures may be taken
 * before one draw, since the band grows until a draw empties it.
 */
#include "frontends/window_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Both pictures must have the same size, as the offset comes from `a` alone.
bool same_row(const ScreenPicture& a, const ScreenPicture& b, int y) {
  size_t bytes = size_t(a.width) * 3;
  return std::memcmp(&a.rgb[size_t(y) * bytes], &b.rgb[size_t(y) * bytes], bytes) == 0;
}

// One band covers all changes: rows 10 and 150 together redraw 10 to 150.
void mark_rows(SurfacePath& path, int first, int last) {
  path.dirty_first = std::min(path.dirty_first, first);
  path.dirty_last = std::max(path.dirty_last, last);
}

// The alpha mask is not compared, so a format with alpha in the top byte passes too.
bool xrgb_surface(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
         f->Bmask == 0x000000FF;
}

// Scales output rows [first, last] into the surface, converting when its format is not the
// usual 32-bit one.
void write_rows(const SurfacePath& path, SDL_Surface* surface, int first, int last) {
  const PictureRect& r = path.placed;
  uint8_t* origin = static_cast<uint8_t*>(surface->pixels) + size_t(r.y) * surface->pitch +
                    size_t(r.x) * surface->format->BytesPerPixel;
  if (xrgb_surface(surface)) {
    scale_output_rows(path.scaler, first, last, origin, size_t(surface->pitch), PixelLayout::XRGB8888);
    return;
  }
  size_t row_bytes = size_t(r.width) * 4;
  // Full height, so that output row numbers index it just as they do the surface.
  std::vector<uint8_t> rows(row_bytes * size_t(r.height));
  scale_output_rows(path.scaler, first, last, rows.data(), row_bytes, PixelLayout::XRGB8888);
  SDL_ConvertPixels(r.width, last - first + 1, SDL_PIXELFORMAT_RGB888, &rows[row_bytes * size_t(first)],
                    r.width * 4, surface->format->format, origin + size_t(first) * surface->pitch,
                    surface->pitch);
}

}  // namespace

void surface_take_picture(SurfacePath& path, const ScreenPicture& picture) {
  bool same_size = path.picture.width == picture.width && path.picture.height == picture.height &&
                   path.picture.rgb.size() == picture.rgb.size();
  if (!same_size) {
    path.all_dirty = true;
  } else {
    for (int y = 0; y < picture.height; ++y) {
      if (!same_row(path.picture, picture, y)) mark_rows(path, y, y);
    }
  }
  path.picture.width = picture.width;
  path.picture.height = picture.height;
  path.picture.rgb = picture.rgb;
}

void surface_draw(SurfacePath& path, SDL_Window* window, bool everything) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // The dirty marks stay, so a later draw still paints these rows.
  if (surface == nullptr || path.picture.width == 0) return;
  PictureRect target = fit_picture(surface->w, surface->h);
  bool moved = target.x != path.placed.x || target.y != path.placed.y ||
               target.width != path.placed.width || target.height != path.placed.height;
  bool all = everything || path.all_dirty || moved;
  if (!all && path.dirty_first > path.dirty_last) return;
  path.placed = target;
  prepare_area_scaler(path.scaler, path.picture.width, path.picture.height, target.width, target.height);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  int first = 0;
  int last = target.height - 1;
  if (all) {
    // This also wipes the old picture, so every row must be scaled again.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    scale_source_rows(path.scaler, path.picture.rgb.data(), 0, path.picture.height - 1);
  } else {
    scale_source_rows(path.scaler, path.picture.rgb.data(), path.dirty_first, path.dirty_last);
    output_rows_reached(path.scaler, path.dirty_first, path.dirty_last, &first, &last);
  }
  write_rows(path, surface, first, last);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) {
    SDL_UpdateWindowSurface(window);
  } else {
    // `first` counts from the picture's top: with y 60 and rows 10 to 19, the band starts at 70
    // and is 10 high.
    SDL_Rect band{target.x, target.y + first, target.width, last - first + 1};
    SDL_UpdateWindowSurfaceRects(window, &band, 1);
  }
  // An empty band that any row replaces: of 200 rows, marking row 7 gives min(200, 7) and max(-1,
  // 7), so 7 to 7.
  path.dirty_first = path.picture.height;
  path.dirty_last = -1;
  path.all_dirty = false;
}
