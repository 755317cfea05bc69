/*
 * Keeps a mode 13h picture on a terminal as sixel or kitty images and sends nothing while the
 * picture stays the same. The graphics kind is chosen first, then place_terminal_pixels fixes the
 * rectangle and builds the scale maps and buffers that each later paint relies on. A paint
 * compares the screen's indices and DAC with the copies kept from the last one, appends the image
 * bytes to the caller's string, and then renews those copies. The `shown` flag ties it together:
 * while it is false the copies mean nothing and the next paint sends the whole picture.
 */
#include "frontends/terminal_pixels.h"

#include <algorithm>
#include <cstring>

#include "frontends/terminal_colour.h"

namespace {

// Pixels are 8-bit indices, so one picture can use 256 different colours at once.
constexpr int REGISTERS_NEEDED = 256;

bool starts_with(const char* s, const char* prefix) {
  return s != nullptr && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Takes row and column from 0, while the escape sequence counts from 1: row 0, column 0 becomes
// ESC[1;1H.
void append_cursor_at(std::string& out, int row, int column) {
  out += "\x1b[";
  append_decimal(out, row + 1);
  out += ';';
  append_decimal(out, column + 1);
  out += 'H';
}

// Per source row, the span of columns whose pixel or whose pixel's colour changed.
bool find_changes(TerminalPixels& p, const ScreenState& state) {
  bool colour_changed[256];
  for (int i = 0; i < 256; ++i) {
    // Each DAC entry is three bytes, so entry 5 is compared at bytes 15 to 17.
    colour_changed[i] = std::memcmp(state.dac + i * 3, p.shown_dac + i * 3, 3) != 0;
  }
  bool any = false;
  const uint8_t* now = state.memory.data();
  const uint8_t* was = p.shown_pixels.data();
  for (int sy = 0; sy < MODE_13H_HEIGHT; ++sy) {
    int first = -1, last = -1;
    size_t row = size_t(sy) * MODE_13H_WIDTH;
    for (int sx = 0; sx < MODE_13H_WIDTH; ++sx) {
      uint8_t v = now[row + sx];
      // An unchanged index still counts as changed when its DAC entry differs, so a palette fade
      // marks just the pixels that use the altered entries.
      if (v != was[row + sx] || colour_changed[v]) {
        if (first < 0) first = sx;
        last = sx;
      }
    }
    // Written for clean rows too (as -1), so no span from an earlier paint survives.
    p.dirty_first[size_t(sy)] = first;
    p.dirty_last[size_t(sy)] = last;
    any = any || first >= 0;
  }
  return any;
}

// Copies as many bytes as place_terminal_pixels gave shown_pixels; the caller must have checked
// that the screen memory is at least that long.
void keep_shown(TerminalPixels& p, const ScreenState& state) {
  std::memcpy(p.shown_pixels.data(), state.memory.data(), p.shown_pixels.size());
  std::memcpy(p.shown_dac, state.dac, sizeof p.shown_dac);
  p.shown = true;
}

IndexedPicture picture_of(const ScreenState& state) {
  return {state.memory.data(), MODE_13H_WIDTH, MODE_13H_HEIGHT, state.dac};
}

void send_sixel_part(TerminalPixels& p, const ScreenState& state, const PictureRect& part,
                     std::string& out) {
  // `part` is relative to the picture. The divisions are exact because the picture and every part
  // start on a cell corner.
  append_cursor_at(out, (p.rect.y + part.y) / p.cell_height, (p.rect.x + part.x) / p.cell_width);
  append_sixel_image(picture_of(state), p.scale, part, p.sixel, out);
  p.images_sent++;
}

// The changed cells, a run of rows of cells at a time, each run over the columns of cells any
// of its rows changed in.
void send_sixel_changes(TerminalPixels& p, const ScreenState& state, std::string& out) {
  int w = p.rect.width, h = p.rect.height;
  int cw = p.cell_width, ch = p.cell_height;
  // A run_top of -1 means no run is open.
  int run_top = -1, run_left = 0, run_right = 0;
  auto flush = [&](int bottom) {
    if (run_top < 0) return;
    PictureRect part{run_left, run_top, run_right - run_left, bottom - run_top};
    send_sixel_part(p, state, part, out);
    run_top = -1;
  };
  for (int top = 0; top < h; top += ch) {
    int bottom = std::min(h, top + ch);
    int lo = MODE_13H_WIDTH, hi = -1;
    int last_row = -1;
    for (int y = top; y < bottom; ++y) {
      int sy = p.scale.source_row[size_t(y)];
      // Enlarging repeats source rows, so neighbouring picture rows often share one; its span
      // needs merging only once.
      if (sy == last_row) continue;
      last_row = sy;
      if (p.dirty_first[size_t(sy)] < 0) continue;
      lo = std::min(lo, p.dirty_first[size_t(sy)]);
      hi = std::max(hi, p.dirty_last[size_t(sy)]);
    }
    // A row of cells with no change ends the run above it; `top` is the run's exclusive bottom.
    if (hi < 0) {
      flush(top);
      continue;
    }
    int x_lo = p.column_start[size_t(lo)];
    // The entry after hi is where the next source column starts, so one less is the last picture
    // column showing hi. Rounding outward to whole cells, x_lo 26 and x_hi 43 with cells 10 wide
    // give left 20 and right 50.
    int x_hi = p.column_start[size_t(hi) + 1] - 1;
    int left = x_lo / cw * cw;
    int right = std::min(w, (x_hi / cw + 1) * cw);
    if (run_top < 0) {
      run_top = top;
      run_left = left;
      run_right = right;
    } else {
      // The run widens to cover every row in it, so a row may resend columns that did not change
      // there.
      run_left = std::min(run_left, left);
      run_right = std::max(run_right, right);
    }
  }
  flush(h);
}

void send_kitty(TerminalPixels& p, const ScreenState& state, std::string& out) {
  int w = p.rect.width, h = p.rect.height;
  // Converts the palette once, so the loop below only copies three bytes per enlarged pixel.
  uint8_t colour[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) colour[i][c] = dac_to_8bit(state.dac[i * 3 + c]);
  }
  p.rgb.resize(size_t(w) * h * 3);
  uint8_t* o = p.rgb.data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = state.memory.data() + size_t(p.scale.source_row[size_t(y)]) * MODE_13H_WIDTH;
    for (int x = 0; x < w; ++x, o += 3) std::memcpy(o, colour[line[p.scale.source_column[size_t(x)]]], 3);
  }
  std::string image;
  // The image is built apart from `out`, so a failure here leaves no stray cursor move behind.
  if (!append_kitty_image(KITTY_PICTURE_ID, p.rgb.data(), w, h, p.kitty, image)) return;
  append_cursor_at(out, p.rect.y / p.cell_height, p.rect.x / p.cell_width);
  out += image;
  p.images_sent++;
}

// The pixels `cells` cells of `cell` pixels span, bounded by the terminal's limit (0: none) and
// the largest picture; counted in 64 bits, as the cells and their size are only bounded apart.
int pixel_span(int cells, int cell, int limit) {
  int64_t span = std::min<int64_t>(int64_t(cells) * cell, TERMINAL_MAX_PICTURE);
  if (limit > 0) span = std::min<int64_t>(span, limit);
  return int(span);
}

}  // namespace

// Matches whole names, case included, and leaves *out untouched when it returns false.
bool parse_terminal_graphics(const char* name, TerminalGraphics* out) {
  if (name == nullptr) return false;
  if (std::strcmp(name, "sixel") == 0) {
    *out = TerminalGraphics::SIXEL;
  } else if (std::strcmp(name, "kitty") == 0) {
    *out = TerminalGraphics::KITTY;
  } else if (std::strcmp(name, "blocks") == 0) {
    *out = TerminalGraphics::BLOCKS;
  } else {
    return false;
  }
  return true;
}

// An unset variable and an empty one count the same. TERM is matched by prefix, so
// "screen-256color" counts too.
bool inside_multiplexer(const char* tmux, const char* sty, const char* term) {
  return (tmux != nullptr && tmux[0] != '\0') || (sty != nullptr && sty[0] != '\0') ||
         starts_with(term, "tmux") || starts_with(term, "screen");
}

TerminalGraphics choose_terminal_graphics(const TerminalAnswers& answers, bool multiplexer,
                                          int cell_width, int cell_height) {
  if (!usable_cell_size(cell_width, cell_height)) return TerminalGraphics::BLOCKS;
  // Kitty wins when both are offered; inside a multiplexer the same answers fall through to the
  // sixel test.
  if (answers.kitty && !multiplexer) return TerminalGraphics::KITTY;
  bool registers = answers.colour_registers == 0 || answers.colour_registers >= REGISTERS_NEEDED;
  if (answers.sixel && registers) return TerminalGraphics::SIXEL;
  return TerminalGraphics::BLOCKS;
}

void place_terminal_pixels(TerminalPixels& p, int columns, int rows) {
  // Emptied before any early return, so a terminal without room leaves a rectangle that
  // paint_terminal_pixels skips. The cell size and limits must be set before this call.
  p.rect = PictureRect{0, 0, 0, 0};
  forget_terminal_pixels(p);
  if (!usable_cell_size(p.cell_width, p.cell_height) || columns <= 0 || rows <= 1) return;
  int width = pixel_span(columns, p.cell_width, p.limit_width);
  int height = pixel_span(rows - 1, p.cell_height, p.limit_height);
  PictureRect fit = fit_terminal_pixels(width, height, p.cell_width, p.cell_height,
                                        MODE_13H_WIDTH, MODE_13H_HEIGHT);
  // Centred on the whole screen, not only on the part a limit leaves.
  int x = int((int64_t(columns) * p.cell_width - fit.width) / 2 / p.cell_width * p.cell_width);
  // Rounded down to a cell corner, since the cursor can only address cells: 50 usable rows of 20
  // pixels and a picture 900 high leave 100, half is 50, and y becomes 40.
  int y = int((int64_t(rows - 1) * p.cell_height - fit.height) / 2 / p.cell_height * p.cell_height);
  p.rect = PictureRect{x, y, fit.width, fit.height};
  if (fit.width <= 0 || fit.height <= 0) return;
  prepare_pixel_scale(p.scale, MODE_13H_WIDTH, MODE_13H_HEIGHT, fit.width, fit.height);
  // The extra last entry holds the picture's width, so looking up the column after the last source
  // column stays in range.
  p.column_start.assign(MODE_13H_WIDTH + 1, fit.width);
  // Runs from right to left so that the last write for a source column is its leftmost picture
  // column.
  for (int x2 = fit.width - 1; x2 >= 0; --x2) p.column_start[size_t(p.scale.source_column[size_t(x2)])] = x2;
  // A source column that no enlarged column shows (a picture smaller than the source) starts
  // where the next one does.
  for (int sx = MODE_13H_WIDTH - 1; sx >= 0; --sx) {
    p.column_start[size_t(sx)] = std::min(p.column_start[size_t(sx)], p.column_start[size_t(sx) + 1]);
  }
  p.shown_pixels.resize(size_t(MODE_13H_WIDTH) * MODE_13H_HEIGHT);
  p.dirty_first.resize(MODE_13H_HEIGHT);
  p.dirty_last.resize(MODE_13H_HEIGHT);
}

void forget_terminal_pixels(TerminalPixels& p) { p.shown = false; }

void paint_terminal_pixels(TerminalPixels& p, const ScreenState& state, std::string& out) {
  if (p.rect.width <= 0 || p.rect.height <= 0) return;
  // The comparison and both senders read a full 320x200 bytes without further checks.
  if (state.memory.size() < size_t(MODE_13H_WIDTH) * MODE_13H_HEIGHT) return;
  // The comparison also fills the dirty spans that send_sixel_changes reads; it is skipped when
  // nothing is shown, and then the whole picture goes out instead.
  if (p.shown && !find_changes(p, state)) return;
  // One synchronized update: a terminal that knows it shows the picture whole or not at all.
  out += "\x1b[?2026h";
  if (p.kind == TerminalGraphics::KITTY) {
    send_kitty(p, state, out);
  } else if (!p.shown) {
    send_sixel_part(p, state, PictureRect{0, 0, p.rect.width, p.rect.height}, out);
  } else {
    send_sixel_changes(p, state, out);
  }
  out += "\x1b[?2026l";
  keep_shown(p, state);
}

void remove_terminal_pixels(TerminalPixels& p, std::string& out) {
  if (p.kind == TerminalGraphics::KITTY) append_kitty_delete(KITTY_PICTURE_ID, out);
  // Colours are reset before the erase because many terminals fill erased cells with the current
  // background.
  out += "\x1b[0m\x1b[2J";
  p.shown = false;
}
