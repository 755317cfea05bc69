// flictool's side of the video writer: the same functions, each passed on to the module, which
// is loaded by the first open. Only `capture --video` opens one.
#include <dlfcn.h>

#include <cstdlib>

#include "tools/encoder/helper_path.h"
#include "tools/video/video_writer_module.h"

#ifndef GLIMMER_WRITER_BUILT
#define GLIMMER_WRITER_BUILT ""
#endif

namespace {

// The first call settles the outcome for the whole process: either `table` or `why` is set, and
// later calls return that without trying to load again. A successful call empties `error`.
const VideoWriterFunctions* writer_module(std::string& error) {
  static const VideoWriterFunctions* table = nullptr;
  static std::string why;
  if (table != nullptr || !why.empty()) {
    error = why;
    return table;
  }
  const std::string path = helper_path(VIDEO_WRITER_MODULE, GLIMMER_WRITER_BUILT);
  // RTLD_NOW makes a missing FFmpeg symbol fail here, where it can be reported, not in the middle
  // of a recording.
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* get = module != nullptr ? reinterpret_cast<const VideoWriterFunctions* (*)()>(dlsym(module, VIDEO_WRITER_TABLE))
                                : nullptr;
  const VideoWriterFunctions* found = get != nullptr ? get() : nullptr;
  // A table of another size was built from a different struct, so its pointers can't be relied on
  // to sit where this build reads them.
  if (found != nullptr && found->size == sizeof(VideoWriterFunctions)) {
    table = found;
  } else if (path.empty()) {
    why = std::string("cannot write videos: ") + VIDEO_WRITER_MODULE + " is not installed beside flictool";
  } else {
    const char* reason = dlerror();
    why = "cannot write videos: cannot load " + path + (reason != nullptr ? std::string(": ") + reason : "");
  }
  error = why;
  return table;
}

}  // namespace

bool open_video_writer(VideoWriter& writer, const std::string& path, VideoSize size) {
  // Overwrites `state` without freeing it, so a writer still in use must be abandoned before it is
  // opened again.
  writer = VideoWriter{};
  writer.path = path;
  const VideoWriterFunctions* module = writer_module(writer.error);
  return module != nullptr && module->open(writer, path, size);
}

bool write_video_picture(VideoWriter& writer, const uint8_t* rgb, int width, int height, MachineTime time) {
  // A local string, because a successful writer_module call would clear the first failure kept in
  // writer.error.
  std::string error;
  const VideoWriterFunctions* module = writer_module(error);
  return module != nullptr && module->write(writer, rgb, width, height, time);
}

bool close_video_writer(VideoWriter& writer, MachineTime end) {
  std::string error;
  const VideoWriterFunctions* module = writer_module(error);
  return module != nullptr && module->close(writer, end);
}

bool keep_video(VideoWriter& writer) {
  std::string error;
  const VideoWriterFunctions* module = writer_module(error);
  return module != nullptr && module->keep(writer);
}

uint64_t video_bytes_written(const VideoWriter& writer) {
  std::string error;
  const VideoWriterFunctions* module = writer_module(error);
  return module != nullptr ? module->bytes_written(writer) : 0;
}

void abandon_video_writer(VideoWriter& writer) {
  std::string error;
  const VideoWriterFunctions* module = writer_module(error);
  // Without the module no open can have succeeded, so there is nothing to release.
  if (module != nullptr) module->abandon(writer);
}

bool parse_video_size(const char* text, VideoSize& size) {
  // strtol, which says when a number is too large, not sscanf's %d, which wraps it into an int
  // (4294967298x4 would be 2x4).
  char* end = nullptr;
  const long width = std::strtol(text, &end, 10);
  // For "720x400", `end` stops at the 'x' and `second` starts at "400"; "x400" fails because no
  // digit was read.
  if (end == text || *end != 'x') return false;
  const char* second = end + 1;
  const long height = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  // Checked while still long, so the casts below can't truncate; an overflowing number comes back
  // as LONG_MAX and is refused here. `size` is written only on success.
  if (width < 2 || height < 2 || width > MAX_VIDEO_SIDE || height > MAX_VIDEO_SIDE) return false;
  if (width % 2 != 0 || height % 2 != 0) return false;
  size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}
