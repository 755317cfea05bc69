/*
 * Exports one C-named function that returns a static table of this module's own writer functions,
 * headed by the table's size for the loader to check.
 */
#include "tools/video/video_writer_module.h"

extern "C" __attribute__((visibility("default"))) const VideoWriterFunctions* glimmer_video_writer_functions() {
  static const VideoWriterFunctions table = {sizeof(VideoWriterFunctions), open_video_writer, write_video_picture,
                                             close_video_writer, keep_video, video_bytes_written,
                                             abandon_video_writer};
  return &table;
}
