#pragma once
// The video writer as a module flictool loads (dlopen) for `capture --video` only, so that no
// other command loads the FFmpeg libraries. The module gives its functions through one table.
#include "tools/video/video_writer.h"

struct VideoWriterFunctions {
  unsigned size;  // sizeof(VideoWriterFunctions) of the module's build
  bool (*open)(VideoWriter& writer, const std::string& path, VideoSize size);
  bool (*write)(VideoWriter& writer, const uint8_t* rgb, int width, int height, MachineTime time);
  bool (*close)(VideoWriter& writer, MachineTime end);
  bool (*keep)(VideoWriter& writer);
  uint64_t (*bytes_written)(const VideoWriter& writer);
  void (*abandon)(VideoWriter& writer);
};

constexpr char VIDEO_WRITER_MODULE[] = "flictool-video-out.so";
constexpr char VIDEO_WRITER_TABLE[] = "glimmer_video_writer_functions";

extern "C" const VideoWriterFunctions* glimmer_video_writer_functions();
