#pragma once
// The lines the pack commands print about a packing, and their exit status.
#include "tools/pack/pack_executable.h"

// Prints the one line of a failed packing, `text` saying what failed: after the path and the
// system's reason when a file could not be read or written, after the frame when a frame is bad.
// Returns 1.
int print_pack_failure(const char* program, const char* text, const PackReport& report);

// Prints an error line or the correction note to stderr (and, with `verbose`, a summary to
// stdout). Returns 0 for success, 1 for failure.
int print_pack_result(const char* program, const char* out_path, ResultCode result,
                      const PackReport& report, bool verbose);
