/*
 * Turns the name into a layer of palette indices that can be copied onto the picture row by row.
 * render_logo draws the text at font size, scales that mask to 300x56 and then sorts the pixels
 * into face, lit or shaded edge, outline, shadow and background. The layer holds indices and no
 * colours, so fades and highlights need no new rendering.
 */
#include "tools/intro/intro_logo.h"

#include "tools/intro/intro_draw.h"
#include "tools/intro/intro_palette.h"
#include "tools/intro/intro_text.h"

namespace {

size_t cell(int x, int y, int width) {
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

constexpr char NAME[] = "GLIMMERHOLD";
constexpr int LOGO_W = 300;
constexpr int LOGO_H = 56;
constexpr int LOGO_TOP = 10;
constexpr int SHADOW_OFFSET = 3;

// The name at the font's own size, one byte a pixel.
std::vector<uint8_t> name_mask(const PsfFont& font, int& w, int& h) {
  std::string text = NAME;
  w = text_width(font, text);
  h = static_cast<int>(font.height);
  std::vector<uint8_t> mask(cell(0, h, w), 0);
  int cw = static_cast<int>(font.width);
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < cw; ++x)
        if (glyph_pixel(font, text[i], x, y)) mask[cell(static_cast<int>(i) * cw + x, y, w)] = 1;
  // One pixel bolder to the right: the strokes carry the chrome better when they are wider.
  for (int y = 0; y < h; ++y)
    for (int x = w - 1; x > 0; --x)
      if (mask[cell(x - 1, y, w)] != 0) mask[cell(x, y, w)] = 1;
  // The widening loop runs right to left so that it reads each left neighbour before changing it;
  // left to right, one set pixel would spread to the end of its row.
  return mask;
}

// Scaled up with bilinear coverage, so the strokes come out rounded rather than blocky.
std::vector<uint8_t> scaled_mask(const std::vector<uint8_t>& base, int bw, int bh) {
  std::vector<uint8_t> out(cell(0, LOGO_H, LOGO_W), 0);
  auto sample = [&](int x, int y) -> float {
    if (x < 0 || y < 0 || x >= bw || y >= bh) return 0.0f;
    return base[cell(x, y, bw)];
  };
  for (int y = 0; y < LOGO_H; ++y) {
    for (int x = 0; x < LOGO_W; ++x) {
      // Maps pixel centres onto pixel centres. With bw = 176, x = 0 gives u = 0.5 * 176 / 300 -
      // 0.5 = -0.21, between source columns -1 and 0; sample counts column -1 as empty.
      float u = (static_cast<float>(x) + 0.5f) * static_cast<float>(bw) / LOGO_W - 0.5f;
      float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(bh) / LOGO_H - 0.5f;
      // A plain cast rounds towards zero and would turn -0.21 into 0, leaving fx negative.
      int x0 = u < 0 ? -1 : static_cast<int>(u);
      int y0 = v < 0 ? -1 : static_cast<int>(v);
      float fx = u - static_cast<float>(x0);
      float fy = v - static_cast<float>(y0);
      float c = sample(x0, y0) * (1 - fx) * (1 - fy) + sample(x0 + 1, y0) * fx * (1 - fy) +
                sample(x0, y0 + 1) * (1 - fx) * fy + sample(x0 + 1, y0 + 1) * fx * fy;
      out[cell(x, y, LOGO_W)] = c >= 0.45f ? 1 : 0;
    }
  }
  return out;
}

bool in_mask(const std::vector<uint8_t>& m, int x, int y) {
  return x >= 0 && y >= 0 && x < LOGO_W && y < LOGO_H && m[cell(x, y, LOGO_W)] != 0;
}

// Light comes from the upper left, and the lit test wins where a pixel has both kinds of edge.
// Edges have 8 entries for 24 levels, hence the division: y = 30 is level 12 and edge step 4.
uint8_t face_index(const std::vector<uint8_t>& m, int x, int y) {
  int level = y * LOGO_LEVELS / LOGO_H;
  if (!in_mask(m, x - 1, y - 1) || !in_mask(m, x, y - 1)) return static_cast<uint8_t>(LOGO_LIGHT + level / 3);
  if (!in_mask(m, x + 1, y + 1) || !in_mask(m, x, y + 1)) return static_cast<uint8_t>(LOGO_DARK + level / 3);
  return static_cast<uint8_t>(LOGO_FACE + level);
}

bool near_mask(const std::vector<uint8_t>& m, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (in_mask(m, x + dx, y + dy)) return true;
  return false;
}

}  // namespace

void render_logo(const PsfFont& large, std::vector<uint8_t>& layer, int& top, int& bottom) {
  int bw = 0;
  int bh = 0;
  std::vector<uint8_t> base = name_mask(large, bw, bh);
  std::vector<uint8_t> m = scaled_mask(base, bw, bh);
  layer.assign(cell(0, COPPER_ROWS, SCREEN_W), 0);
  int left = (SCREEN_W - LOGO_W) / 2;
  for (int y = -2; y < LOGO_H + SHADOW_OFFSET + 2; ++y) {
    for (int x = -2; x < LOGO_W + SHADOW_OFFSET + 2; ++x) {
      int sx = left + x;
      int sy = LOGO_TOP + y;
      if (sx < 0 || sx >= SCREEN_W || sy < 0 || sy >= COPPER_ROWS) continue;
      uint8_t index = 0;
      // The order of the tests sets the priority: face over outline over shadow.
      if (in_mask(m, x, y)) {
        index = face_index(m, x, y);
      } else if (near_mask(m, x, y)) {
        index = LOGO_OUTLINE;
      } else if (near_mask(m, x - SHADOW_OFFSET, y - SHADOW_OFFSET)) {
        index = LOGO_SHADOW;
      }
      layer[cell(sx, sy, SCREEN_W)] = index;
    }
  }
  top = LOGO_TOP - 1;
  // One past the last shadow row, 10 + 56 + 3 + 1 = 70, which suits the half-open range of
  // paint_logo_rows.
  bottom = LOGO_TOP + LOGO_H + SHADOW_OFFSET + 1;
}

void paint_logo_rows(FlicFrame& f, const std::vector<uint8_t>& layer, int from, int to, bool copper) {
  for (int y = from; y < to && y < COPPER_ROWS; ++y) {
    if (y < 0) continue;
    for (int x = 0; x < SCREEN_W; ++x) {
      uint8_t v = layer[cell(x, y, SCREEN_W)];
      if (v != 0) {
        at(f, x, y) = v;
      } else if (copper) {
        // Screen row y gets entry 128 + y, so recolouring one entry recolours the free pixels of
        // one row.
        at(f, x, y) = static_cast<uint8_t>(COPPER_FIRST + y);
      }
    }
  }
}
