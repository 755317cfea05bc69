#pragma once
// Writing a whole output file so that it either appears complete or not at all.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/encoder/encoder_result.h"

// Writes `bytes` to a temporary file beside `path`, gives it `mode` (permission bits) and renames
// it to `path`. On failure the temporary file is removed and `path` is left as it was.
ResultCode write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes,
                                unsigned mode = 0644);

// The same for an output that another writer makes: `write` is given a temporary name beside
// `path` to write, and on its success that file becomes `path`. A failure leaves `path` as it was.
bool write_aside_and_rename(const std::string& path, const std::function<bool(const std::string& temp)>& write);

// Reads a whole file. Returns false when it cannot be opened or read, errno saying why.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);
