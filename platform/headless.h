#pragma once
// The headless front-end: no monitor, but a recorder of what a monitor would show at each
// vertical retrace, the console transcript and an event log; or, for the plain run, the console
// text on standard output and keys from standard input.
#include <cstdio>
#include <string>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/vga_render.h"
#include "platform/wav_writer.h"

struct HeadlessOptions {
  std::string output_dir;  // where the recording goes; empty = no recording
  bool stills;             // a PNG of every changed picture in output_dir/stills/
  bool plain_console;      // console text to standard output as UTF-8
  bool keys_from_stdin;    // typed bytes become keys; at end of input each key wait gets Enter
  std::string video_path;  // an MP4 of every refresh through the ffmpeg command; empty = none
  std::string wav_path;    // the Sound Blaster's direct-output bytes as a WAV; empty = none
  uint32_t wav_rate_hz;    // the rate the WAV header names
};

struct HeadlessRecorder {
  HeadlessOptions options;
  FILE* transcript;
  FILE* events;
  FILE* video;
  ScreenState last_state;
  bool have_last;
  ScreenPicture picture;
  std::vector<uint8_t> video_frame;
  uint32_t stills_written;
  bool stdin_done;
  WavWriter wav;
};

// Creates the output folder and files. False (with a message on stderr) when it cannot.
bool open_headless_recorder(HeadlessRecorder& recorder, const HeadlessOptions& options);
Frontend headless_frontend(HeadlessRecorder& recorder);
// Writes the final text screen and closes the files.
void close_headless_recorder(HeadlessRecorder& recorder, const Machine& machine);

// The text screen as UTF-8, 25 lines, trailing blanks removed.
std::string text_screen_utf8(const Machine& machine);
