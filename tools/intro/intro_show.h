#pragma once
// The running state of the intro while it is generated: the picture being drawn, where each
// finished frame goes (the flic encoder or a raw dump), and the pieces that stay on screen from
// one scene to the next.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/fonts/psf_font.h"
#include "tools/encoder/flic_encoder.h"

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;

struct IntroFonts {
  PsfFont small;  // 8x16
  PsfFont large;  // 16x32
};

struct IntroShow {
  FlicFrame frame;
  FlicEncoder encoder;
  std::FILE* raw = nullptr;  // raw dump instead of a flic when set
  int frames = 0;
  ResultCode status = 0;
  IntroFonts fonts;
  // What the scenes share once the logo is up.
  std::vector<uint8_t> logo_layer;  // 320 x 80 indices, 0 where the copper shows
  int logo_top = 0;
  int logo_bottom = 0;
  int logo_level = 0;    // 0..16: brightness of the logo's entries
  int logo_flash = 0;    // 0..16: how far towards white
  bool logo_glint = false;
  int copper_level = 0;  // 0..16: brightness of the copper bars
};

// Hands the current picture and palette on as the next frame.
void emit_frame(IntroShow& show);
// The ever-running colour effects of the logo area for the frame about to be emitted; every
// emitted frame gets them.
void animate_logo_area(IntroShow& show);
// Emits `count` frames that change nothing but the logo area's colours.
void hold_frames(IntroShow& show, int count);
