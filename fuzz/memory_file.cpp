/*
 * One memfd, made on the first call, serves the whole process, so names and descriptors handed out
 * earlier show the newest input.
 */
#include "fuzz/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

std::string memory_file(const uint8_t* data, size_t size) {
  static const int fd = [] {
    const int made = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (made < 0) give_up("memfd_create");
    return made;
  }();
  // Without this, a 3-byte input after a 10-byte one would keep 7 old bytes.
  if (ftruncate(fd, 0) != 0) give_up("ftruncate");
  size_t done = 0;
  while (done < size) {
    // A short write continues from `done`.
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) give_up("pwrite");
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

int memory_file_descriptor(const uint8_t* data, size_t size) {
  const int fd = open(memory_file(data, size).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) give_up("open");
  return fd;
}
