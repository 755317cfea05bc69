#pragma once
// The headless front-end: no monitor, but a recorder of what a monitor would show at each
// vertical retrace (a PNG of every changed picture, and each of them once into a video), the
// console transcript, an event log, the final text screen and the sound card's output as a WAV.
//
// Every write is checked. The first that fails ends the program at its next service point; the
// close then says which file and why in one line and removes every output it could not
// complete, so that a recording is either whole or not there.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontends/output_folder.h"
#include "frontends/still_writer.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/vga_render.h"
#include "frontends/wav_writer.h"

// Where the recording's video goes: every changed picture once, at the machine time it appears.
// The encoder behind it belongs to whoever records (the capture tool), so the program links none.
struct VideoSink {
  void* state;
  std::string path;  // for messages; the sink itself takes its file away when the recording fails
  // False once the video cannot go on; `error` then says why.
  bool (*picture)(void* state, const ScreenPicture& picture, MachineTime time);
  // The last picture stays up until `end`; false when the video could not be finished.
  bool (*finish)(void* state, MachineTime end);
  const char* (*error)(void* state);
  uint64_t (*bytes)(void* state);  // how large the video is so far
};

struct RecorderOptions {
  std::string output_dir;  // where the recording goes; empty = no recording
  bool stills;             // a PNG of every changed picture in output_dir/stills/
  VideoSink video;         // `picture` null = no video
  std::string wav_path;    // the Sound Blaster's direct-output bytes as a WAV; empty = none
  std::string wav_name;    // what messages call it: the file a temporary wav_path becomes; empty = wav_path
  uint32_t wav_rate_hz;    // the rate the WAV header names
};

struct HeadlessRecorder {
  RecorderOptions options;
  FILE* transcript;
  FILE* events;
  ScreenState last_state;
  ScreenState scratch;  // the newest capture, compared with `last_state`
  bool have_last;
  ScreenPicture picture;
  uint32_t stills_written;
  std::unique_ptr<StillWriter> stills;  // the threads that compress the stills, while recording them
  WavWriter wav;
  // The output folder and its stills folder, opened once and written through their descriptors;
  // they know what this recorder made in them, so that a failed recording can be taken away
  // again without touching anything else.
  OutputFolder folder;
  OutputFolder stills_folder;
  bool wav_made;
  std::string failure;                 // "PATH: reason" of the first failed write; empty = none
};

// Creates the output folder (and missing parents) and its files: each file new, none through a
// link. False (with the one line on stderr, and nothing left behind) when it cannot, among
// others when a file of a recording's name is there already or `stills` is no folder of its own.
bool open_headless_recorder(HeadlessRecorder& recorder, const RecorderOptions& options);
Frontend headless_frontend(HeadlessRecorder& recorder);
// Writes the final text screen and closes the files. False, with the one line on stderr and the
// outputs removed, when any write of the recording failed.
bool close_headless_recorder(HeadlessRecorder& recorder, const Machine& machine);
// Removes what a closed recording wrote, for a caller that will not keep it (one that grew too
// large, say).
void take_recording_away(HeadlessRecorder& recorder);
