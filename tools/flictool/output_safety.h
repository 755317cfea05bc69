#pragma once
// What a command may write over. A command replaces only files of its own kind of output, never
// one of its own inputs, and anything else only with --force; each output is written under a
// temporary name in the same folder and renamed once complete.
#include <string>
#include <vector>

// What a file is, told by its first bytes.
enum class FileKind { MISSING, FOLDER, FLIC, PNG, GIF, PROGRAM, WAV, VIDEO, OTHER };

FileKind file_kind(const std::string& path);
const char* file_kind_name(FileKind kind);

// True when both name one existing file (the same device and inode).
bool same_file(const std::string& a, const std::string& b);

struct OutputRule {
  const char* program;             // for the message, e.g. "flictool encode"
  std::vector<FileKind> own;       // what the command may replace
  const char* own_name;            // how the message calls that kind, e.g. "a flic"
  std::vector<std::string> inputs; // never replaced, even with --force
  bool force = false;
};

// True when `out` may be written. Otherwise prints the one line that says why not.
bool output_allowed(const OutputRule& rule, const std::string& out);
