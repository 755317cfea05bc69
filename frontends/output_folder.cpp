/*
 * Makes output folders and files, and notes what it made so that just this can be removed again.
 * Once a folder is open, its entries are reached by name through its descriptor, so the folder's
 * path is not looked up again for them. A file can also be written under a temporary name and
 * renamed when complete. Failures are told through errno, which is why the cleanup steps save and
 * restore it. Closing a folder only gives up the descriptor; removal needs that descriptor, so it
 * has to come before the close.
 */
#include "frontends/output_folder.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// O_NOFOLLOW concerns only the last part of a path; links before it are still followed.
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// O_EXCL makes the open fail with EEXIST when the name is taken, even by a link that leads
// nowhere.
constexpr int NEW_FILE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int TEMPORARY_TRIES = 100;

bool is_folder_at(int dir_fd, const char* name) {
  struct stat info {};
  return fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// O_NOFOLLOW on a link gives ELOOP, O_DIRECTORY on another file ENOTDIR: the reasons to tell.
int open_folder_at(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, name, FOLDER_FLAGS);
  // With both flags set a link can also come back as ENOTDIR, so the entry itself is examined to
  // tell a link from another file.
  if (fd < 0 && errno == ENOTDIR) {
    struct stat info {};
    if (fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) errno = ELOOP;
  }
  return fd;
}

// The parents of PATH that are missing, made like mkdir -p; the user's own path, so links on
// the way are followed.
bool make_parents(OutputFolder& folder, const std::string& path) {
  // For "a/b/c" this makes "a" and "a/b"; the last part is left to the caller. Starting at 1
  // passes over the slash of an absolute path.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    // A doubled slash, as in "a//b", gives "a/" after "a", which has been dealt with already.
    if (parent.back() == '/') continue;
    if (mkdir(parent.c_str(), 0777) == 0) {
      folder.made_paths.push_back(parent);
      continue;
    }
    struct stat info {};
    if (errno != EEXIST) {
      // The path now names the parent that failed, so that a message can point at it.
      folder.path = parent;
      return false;
    }
    if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      folder.path = parent;
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

// A slash at the end would have a link followed in spite of O_NOFOLLOW. "out//" becomes "out",
// while "/" stays as it is.
std::string without_trailing_slashes(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return trimmed;
}

}  // namespace

OutputFolder::OutputFolder(OutputFolder&& other) noexcept { *this = std::move(other); }

// The descriptor held so far is closed first, and the source is left with -1 so that its
// destructor cannot close the one handed over. Files noted in the old lists stay on disk.
OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this == &other) return *this;
  close_output_folder(*this);
  fd = std::exchange(other.fd, -1);
  path = std::move(other.path);
  made = std::exchange(other.made, false);
  made_paths = std::move(other.made_paths);
  made_files = std::move(other.made_files);
  made_folders = std::move(other.made_folders);
  return *this;
}

OutputFolder::~OutputFolder() { close_output_folder(*this); }

bool open_output_folder(OutputFolder& folder, const std::string& path, bool make) {
  folder = OutputFolder{};
  folder.path = path;
  const std::string trimmed = without_trailing_slashes(path);
  if (make) {
    if (!make_parents(folder, trimmed)) return false;
    if (mkdir(trimmed.c_str(), 0777) == 0) {
      // Set only when this call created the folder. One that was there before is used but never
      // noted for removal; whether it is a folder at all shows in the open below.
      folder.made = true;
      folder.made_paths.push_back(trimmed);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  folder.fd = open_folder_at(AT_FDCWD, trimmed.c_str());
  return folder.fd >= 0;
}

std::string file_name_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool open_parent_folder(OutputFolder& folder, const std::string& path) {
  folder = OutputFolder{};
  const size_t slash = path.rfind('/');
  // "out.wav" gives ".", "/out.wav" gives "/" and "a/out.wav" gives "a". Unlike an output folder,
  // this one may be reached through a link.
  folder.path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  folder.fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder.fd >= 0;
}

bool open_output_subfolder(OutputFolder& parent, const char* name, OutputFolder& sub, bool make) {
  sub = OutputFolder{};
  sub.path = parent.path + "/" + name;
  if (make && mkdirat(parent.fd, name, 0777) == 0) {
    // Noted in the parent, since a folder is removed through the descriptor of the one that holds
    // it.
    parent.made_folders.emplace_back(name);
  } else if (make && errno != EEXIST) {
    return false;
  }
  sub.fd = open_folder_at(parent.fd, name);
  return sub.fd >= 0;
}

bool list_output_folder(const OutputFolder& folder, std::vector<std::string>& names) {
  // closedir also closes the descriptor the listing was made from, so it gets a duplicate and the
  // folder's own stays open.
  const int fd = folder.fd < 0 ? -1 : fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
  if (listing == nullptr) {
    const int error = fd < 0 && folder.fd < 0 ? EBADF : errno;
    if (fd >= 0) close(fd);
    errno = error;
    return false;
  }
  for (dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(listing);
  return true;
}

// The file type bits of the entry itself, a link being reported as a link; 0 when it cannot be
// examined.
unsigned output_entry_type(const OutputFolder& folder, const char* name) {
  struct stat info {};
  return fstatat(folder.fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode & S_IFMT : 0;
}

int create_new_file_at(int dir_fd, const char* name) { return openat(dir_fd, name, NEW_FILE_FLAGS, 0666); }

FILE* create_new_stream_at(int dir_fd, const char* name) {
  const int fd = create_new_file_at(dir_fd, name);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    // Without a stream the caller could not use the file, so the empty one just made goes again.
    unlinkat(dir_fd, name, 0);
    errno = error;
  }
  return file;
}

int make_output_file(OutputFolder& folder, const char* name) {
  const int fd = create_new_file_at(folder.fd, name);
  // Noted only after a successful exclusive create, so a file that was there before never gets on
  // the removal list.
  if (fd >= 0) folder.made_files.emplace_back(name);
  return fd;
}

FILE* make_output_stream(OutputFolder& folder, const char* name) {
  FILE* file = create_new_stream_at(folder.fd, name);
  if (file != nullptr) folder.made_files.emplace_back(name);
  return file;
}

// For files created in the folder by other means, which removal would otherwise leave behind.
void note_made_file(OutputFolder& folder, const std::string& name) { folder.made_files.push_back(name); }

std::string temporary_output_name(const std::string& final_name) {
  static std::atomic<uint64_t> counter{0};
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The name need not be secret (the file is made with O_EXCL and never through a link), only
  // unlikely to be taken: random bits where the kernel has them, else the time, the process and
  // a count, each in bits of its own.
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds fill bits 0 to 29, the process number bits 30 to 51 and the count bits 52 to 63.
    bits = (static_cast<uint64_t>(now.tv_nsec) & 0x3FFFFFFF) ^
           ((static_cast<uint64_t>(getpid()) & 0x3FFFFF) << 30) ^ ((counter++ & 0xFFF) << 52);
  }
  std::string name = final_name + ".part";
  // Six base 62 digits, lowest first: bits of 63 would give "bbaaaa".
  for (int i = 0; i < 6; ++i, bits /= 62) name += LETTERS[bits % 62];
  return name;
}

bool make_temporary_output(OutputFolder& folder, const std::string& final_name, TemporaryOutput& temp) {
  temp = TemporaryOutput{};
  for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
    std::string name = temporary_output_name(final_name);
    const int fd = openat(folder.fd, name.c_str(), NEW_FILE_FLAGS, 0666);
    if (fd >= 0) {
      // Keeps a pointer to the folder, which must stay open and in place until the output is kept
      // or dropped.
      temp = TemporaryOutput{&folder, std::move(name), fd};
      return true;
    }
    // Only a taken name is worth another try; other errors would come back each time.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool keep_temporary_output(TemporaryOutput& temp, const std::string& final_name) {
  if (temp.name.empty()) {
    errno = EBADF;
    return false;
  }
  bool ok = true;
  // Closed before the rename, so that a write error reported only at the close keeps the file from
  // taking the final name. The rename replaces a file that already has that name.
  if (temp.fd >= 0) ok = close(std::exchange(temp.fd, -1)) == 0;
  ok = ok && renameat(temp.folder->fd, temp.name.c_str(), temp.folder->fd, final_name.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    drop_temporary_output(temp);
    errno = error;
    return false;
  }
  // An empty name marks the output as settled: dropping it later does nothing.
  temp.name.clear();
  return true;
}

void drop_temporary_output(TemporaryOutput& temp) {
  const int error = errno;
  if (temp.fd >= 0) close(std::exchange(temp.fd, -1));
  if (!temp.name.empty() && temp.folder != nullptr) unlinkat(temp.folder->fd, temp.name.c_str(), 0);
  temp.name.clear();
  errno = error;
}

// Files go first, then folders from the last made to the first, since a folder must be empty to be
// removed. For the same reason a subfolder's own outputs have to be removed before its parent's.
void remove_made_outputs(OutputFolder& folder) {
  const int error = errno;
  if (folder.fd >= 0) {
    for (const std::string& name : folder.made_files) unlinkat(folder.fd, name.c_str(), 0);
    for (size_t i = folder.made_folders.size(); i > 0; --i) {
      const char* name = folder.made_folders[i - 1].c_str();
      if (is_folder_at(folder.fd, name)) unlinkat(folder.fd, name, AT_REMOVEDIR);
    }
  }
  folder.made_files.clear();
  folder.made_folders.clear();
  // rmdir takes only an empty folder and never goes through a link.
  for (size_t i = folder.made_paths.size(); i > 0; --i) rmdir(folder.made_paths[i - 1].c_str());
  folder.made_paths.clear();
  folder.made = false;
  errno = error;
}

const char* output_folder_failure_text(int error) {
  if (error == ELOOP) return "is a link; outputs are written through no link";
  return std::strerror(error != 0 ? error : EIO);
}

void close_output_folder(OutputFolder& folder) {
  // Setting -1 makes a second close harmless. The lists are kept.
  if (folder.fd >= 0) close(std::exchange(folder.fd, -1));
}
