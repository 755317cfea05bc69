#pragma once
// An open flic: the checked header, the file it is read from, and where it is drawn.
#include <cstdint>

#include "base/result_code.h"
#include "devices/display_surface.h"
#include "flic/flic_header.h"

struct FlicReader {
  FlicHeader header;     // speed in milliseconds and frame1_offset set for both kinds
  int16_t handle;
  const char* path;      // the name the flic was opened by
  int16_t origin_x;      // surface column of the flic's column 0
  int16_t origin_y;      // surface row of the flic's row 0
  uint32_t file_offset;  // where the flic begins in its file; every seek is counted from here
};

// Opens the animation stored behind the program's own executable image at `path`.
// 0, RESULT_NOT_FLIC, RESULT_OPEN_FAILED or RESULT_READ_FAILED; after a failure nothing is open.
ResultCode open_flic_source(FlicReader* reader, const char* path);
// The same for a flic that begins `file_offset` bytes into its file (0 for a bare .fli/.flc).
ResultCode open_flic_source_at(FlicReader* reader, const char* path, uint32_t file_offset);
void close_flic_source(FlicReader& reader);
// Places the flic in the middle of the surface; negative origins when it is larger.
void center_flic_on_surface(FlicReader& reader, const DisplaySurface& surface);

// Moves the file to `offset` counted from the start of the flic; the result is not looked at.
void seek_in_flic(const FlicReader& reader, uint32_t offset);
