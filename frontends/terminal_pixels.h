#pragma once
// Mode 13h as real pixels in terminals that draw them: sixel images or kitty graphics, enlarged
// to the largest 4:3 picture the terminal's pixel area holds, centred on a cell corner.
//
// What the terminal shows is kept (the indices and the DAC of the last picture sent), so only
// what changed goes out. Sixel terminals turn each image into pixels as it comes (none repaints
// an image when a colour register changes later, the way a VT340's screen did), so a palette
// change is new pixel data too; but only the rows of cells with a pixel whose colour changed
// are sent, each run of such rows as one image over its changed columns of cells. Kitty gets
// the whole picture, deflated, replacing the one shown.
//
// The last row of cells stays free: a sixel image that reached it would scroll the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/kitty_encode.h"
#include "frontends/picture_fit.h"
#include "frontends/sixel_encode.h"
#include "frontends/terminal_answers.h"
#include "platform/vga_render.h"

enum class TerminalGraphics : uint8_t { BLOCKS, SIXEL, KITTY };

// The largest picture sent, each way: beyond it an enlargement of 320x200 shows nothing more,
// and the picture's buffers (and each image) stay a few megabytes whatever the answers said.
constexpr int TERMINAL_MAX_PICTURE = 4096;

// The kitty image id of the picture.
constexpr uint32_t KITTY_PICTURE_ID = 4713;

// "sixel", "kitty" or "blocks" (GLIMMERHOLD_TERMINAL_GRAPHICS); false for anything else.
bool parse_terminal_graphics(const char* name, TerminalGraphics* out);
// Inside tmux or screen (from TMUX, STY and TERM).
bool inside_multiplexer(const char* tmux, const char* sty, const char* term);
// What the answers allow: kitty where it said OK (never through a multiplexer, which does not
// place kitty images with its panes), else sixel where the device attributes carry 4 and there
// are 256 colour registers or it did not say, else half blocks. Pixels need the cell size.
TerminalGraphics choose_terminal_graphics(const TerminalAnswers& answers, bool multiplexer,
                                          int cell_width, int cell_height);

struct TerminalPixels {
  TerminalGraphics kind;
  int cell_width;  // pixels
  int cell_height;
  int limit_width;  // the largest image the terminal takes; 0 when it did not say
  int limit_height;
  PictureRect rect;  // the picture in pixels from the screen's corner; empty: no room
  PixelScale scale;
  std::vector<int> column_start;  // per source column: the first enlarged column showing it
  SixelWork sixel;
  KittyWork kitty;
  std::vector<uint8_t> rgb;  // kitty: the enlarged picture
  bool shown;                // the terminal shows `shown_pixels` through `shown_dac`
  std::vector<uint8_t> shown_pixels;
  uint8_t shown_dac[768];
  std::vector<int> dirty_first;  // per source row: the first and last changed column, -1: none
  std::vector<int> dirty_last;
  uint64_t images_sent;  // for tests and measurements
};

// Places the picture on a terminal of `columns` x `rows` cells; the next paint sends it whole.
// Cells that are no usable size leave no room for it.
void place_terminal_pixels(TerminalPixels& pixels, int columns, int rows);
// The terminal no longer shows what was sent (cleared, resized, continued after a stop).
void forget_terminal_pixels(TerminalPixels& pixels);
// Appends what brings the terminal to the mode-13h picture of `state` (nothing when it shows
// it already).
void paint_terminal_pixels(TerminalPixels& pixels, const ScreenState& state, std::string& out);
// Appends what takes the picture off the screen: the screen erased (every cell must be painted
// again after it) and a kitty image deleted.
void remove_terminal_pixels(TerminalPixels& pixels, std::string& out);
