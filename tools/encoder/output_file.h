#pragma once
// Writing a whole output file so that it either appears complete or not at all.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result_code.h"

// Writes `bytes` to a temporary file beside `path`, gives it `mode` (permission bits) and renames
// it to `path`. On failure the temporary file is removed and `path` is left as it was.
ResultCode write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes,
                                unsigned mode = 0644);

// Reads a whole file. Returns false when it cannot be opened or read, errno saying why; a FIFO,
// a device or a socket is refused at once with errno 0, which read_failure_text words.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);
// The reason for a failed read_whole_file: the system's text, or "not a regular file".
const char* read_failure_text(int error);
