#pragma once
// Writing a whole output file so that it either appears complete or not at all.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result_code.h"

// Writes `bytes` to a temporary file beside `path`, gives it `mode` (permission bits) and renames
// it to `path`. On failure the temporary file is removed and `path` is left as it was.
ResultCode write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes,
                                unsigned mode = 0644);

// A temporary file beside an output: removed again unless it became the output, also when the
// host's memory runs out on the way and the command ends through its edge.
struct TemporaryFile {
  std::string path;
  bool kept = false;
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();
};

// Makes `temp` a new empty file beside `path`, with the permissions an output gets. False (errno
// says why) when it cannot be made.
bool create_temporary_beside(TemporaryFile& temp, const std::string& path);
// Renames the temporary file to `path`. False (errno says why) when that fails; it is removed then.
bool keep_temporary_as(TemporaryFile& temp, const std::string& path);

// The same for an output that another writer makes: `write` is given a temporary name beside
// `path` to write, and on its success that file becomes `path`. A failure leaves `path` as it was.
bool write_aside_and_rename(const std::string& path, const std::function<bool(const std::string& temp)>& write);

// Reads a whole file. Returns false when it cannot be opened or read, errno saying why; a FIFO,
// a device or a socket is refused at once with errno 0, which read_failure_text words.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);
// The reason for a failed read_whole_file: the system's text, or "not a regular file".
const char* read_failure_text(int error);
