/*
 * Looks for a helper executable beside the running program, then in the install folder, then at
 * the build's path, and returns the first that can be read and executed.
 */
#include "tools/encoder/helper_path.h"

#include <limits.h>
#include <unistd.h>

// Where installing puts the helpers, from the folder the programs are installed to.
#ifndef GLIMMER_HELPERS_FROM_BIN
#define GLIMMER_HELPERS_FROM_BIN "../libexec/glimmerhold"
#endif

std::string helper_path(const std::string& name, const std::string& built) {
  char self[PATH_MAX] = {};
  // readlink adds no terminator, so its count sets the string's length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string folder(self, static_cast<size_t>(n));
  folder = folder.substr(0, folder.rfind('/') + 1);
  std::string installed = folder + GLIMMER_HELPERS_FROM_BIN "/";
  installed += name;
  for (const std::string& candidate : {folder + name, installed, built}) {
    if (!candidate.empty() && access(candidate.c_str(), R_OK | X_OK) == 0) return candidate;
  }
  return {};
}
