#pragma once
// A recording's video, encoded in this process through the FFmpeg libraries: each changed
// picture once, stamped with its own machine time (a variable frame rate), so a two-minute show
// encodes as many frames as it has pictures rather than 70 a second. The container comes from
// the file name; H.264 where the container takes it, otherwise the container's own codec.
#include <cstdint>
#include <string>

#include "platform/machine_time.h"

struct VideoWriterState;  // the FFmpeg contexts, kept out of every includer

struct VideoSize {
  int width;
  int height;
};

// The two frames a recording can have: the 720x400 frame of text mode shown at 4:3 (its pixels
// are not square), and 1440x1080 with square pixels.
constexpr VideoSize ANAMORPHIC_VIDEO_SIZE = {720, 400};
constexpr VideoSize SQUARE_VIDEO_SIZE = {1440, 1080};
// The largest side a recording may have.
constexpr int MAX_VIDEO_SIDE = 4096;

struct VideoWriter {
  VideoWriterState* state;
  std::string path;
  std::string error;  // "reason" of the first failure; empty while all is well
  uint64_t frames;    // pictures encoded so far
};

// Starts a video of SIZE shown at 4:3 that is to become PATH. It is written under a temporary
// name beside PATH, made new (no link followed, nothing written over), and PATH itself is not
// touched until keep_video. False with `error` set (and nothing made) when the name gives no
// container, the container has no encoder for true colour here, or the file cannot be made.
bool open_video_writer(VideoWriter& writer, const std::string& path, VideoSize size);
// One picture of WIDTH x HEIGHT RGB pixels, shown from machine time TIME until the next one.
bool write_video_picture(VideoWriter& writer, const uint8_t* rgb, int width, int height,
                         MachineTime time);
// The last picture stays up until END; then the temporary file is finished. False with `error`
// set when any part of the video could not be written; the temporary file is gone then.
bool close_video_writer(VideoWriter& writer, MachineTime end);
// Puts the finished video in place under PATH, replacing what was there (a link of that name
// itself, never its target). False with `error` set when that fails; the temporary goes then.
bool keep_video(VideoWriter& writer);
// The bytes written so far.
uint64_t video_bytes_written(const VideoWriter& writer);
// Frees everything and removes the temporary file; PATH stays as it was (after a failure, an
// interruption or a recording that is not kept).
void abandon_video_writer(VideoWriter& writer);
// "WxH" within reason (video_writer_loader.cpp: flictool parses it without the module), even sides (the encoders' chroma needs them). False for anything else.
bool parse_video_size(const char* text, VideoSize& size);
