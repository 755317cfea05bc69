/*
 * Moves whole files between memory and disk. Writing goes through a temporary name and a final
 * rename, so a reader of the target path never meets half a file. Reading reports its reason
 * through errno, which is why that value is saved around the closing calls.
 */
#include "tools/encoder/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next call offers the
    // remaining 6.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ResultCode write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes,
                                unsigned mode) {
  std::string temp = path + ".partXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return WRITE_FAILED;
  bool ok = write_all(fd, bytes) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  // close stands first so that it runs even after a failed write; its own error also counts.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return WRITE_FAILED;
  }
  return RESULT_SUCCESS;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Opened without blocking, so that a FIFO without a writer is refused instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat about {};
  const bool known = ::fstat(fd, &about) == 0;
  std::FILE* f = known && S_ISREG(about.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (f == nullptr) {
    // Picked before close, which may overwrite errno.
    const int why = !known || S_ISREG(about.st_mode) ? errno : S_ISDIR(about.st_mode) ? EISDIR : 0;
    ::close(fd);
    errno = why;
    return false;
  }
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = std::ferror(f) == 0;
  const int why = errno;
  std::fclose(f);
  errno = why;
  return ok;
}

const char* read_failure_text(int error) { return error == 0 ? "not a regular file" : std::strerror(error); }
