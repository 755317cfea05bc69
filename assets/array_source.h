#pragma once
// Writes a byte table as a C++ source file, which is how the build turns the content files into
// the program's built-in arrays. Used by the asset generators only.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/result_code.h"

inline ResultCode write_array_source(const char* path, const char* header, const char* name,
                                     const char* made_from, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return ARRAY_SOURCE_WRITE_FAILED;
  std::fprintf(out, "// Made by the build from %s; edit the source, not this file.\n", made_from);
  std::fprintf(out, "#include \"%s\"\n\nconst uint8_t %s[%zu] = {", header, name, size);
  for (size_t i = 0; i < size; ++i) {
    std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", data[i]);
  }
  std::fprintf(out, "\n};\n");
  const bool written = std::ferror(out) == 0;
  const bool closed = std::fclose(out) == 0;
  if (written && closed) return 0;
  std::remove(path);
  return ARRAY_SOURCE_WRITE_FAILED;
}
