#include "tools/encoder/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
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
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return WRITE_FAILED;
  }
  return ENCODE_OK;
}

// The temporary file goes again unless it became the output, also when the host's memory runs
// out inside the writer and the command ends through its edge.
struct TemporaryFile {
  std::string path;
  bool kept = false;
  explicit TemporaryFile(std::string name) : path(std::move(name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!kept && !path.empty()) ::unlink(path.c_str());
  }
};

bool write_aside_and_rename(const std::string& path, const std::function<bool(const std::string& temp)>& write) {
  std::string name = path + ".partXXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  TemporaryFile temp(std::move(name));
  // mkstemp makes the file private; an output gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::chmod(temp.path.c_str(), 0666 & ~mask) == 0 && write(temp.path);
  ok = ok && ::rename(temp.path.c_str(), path.c_str()) == 0;
  temp.kept = ok;
  return ok;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = std::ferror(f) == 0;
  const int why = errno;
  std::fclose(f);
  errno = why;
  return ok;
}
