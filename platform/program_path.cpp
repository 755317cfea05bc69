/*
 * Finds the running executable through /proc and takes the name for messages from it, unless one
 * has been set; it also resolves paths to absolute form.
 */
#include "platform/program_path.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

std::string running_program_path() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for the one added below.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  buffer[n] = '\0';
  return std::string(buffer);
}

std::string absolute_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return path;
  return std::string(buffer);
}

namespace {
// Set at start-up, before any thread that writes messages.
std::string g_program_name;
}  // namespace

const char* program_name() {
  static const std::string from_executable = [] {
    std::string path = running_program_path();
    return path.empty() ? std::string("glimmerhold") : path.substr(path.rfind('/') + 1);
  }();
  return g_program_name.empty() ? from_executable.c_str() : g_program_name.c_str();
}

void set_program_name(const char* name) { g_program_name = name; }
