#include "platform/program_path.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

std::string running_program_path() {
  char buffer[PATH_MAX];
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
