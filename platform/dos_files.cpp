// DOS file handles over the host's files.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"

namespace {

constexpr int FIRST_PROGRAM_HANDLE = 5;

// Gives null for the standard devices' handles, for numbers outside the table and for closed
// slots; the callers turn that into DOS_EBADF.
DosFile* file_of(Machine& machine, int16_t handle) {
  if (handle < FIRST_PROGRAM_HANDLE || handle >= DOS_HANDLES) return nullptr;
  DosFile* file = &machine.dos_files.handles[handle];
  return file->open ? file : nullptr;
}

}  // namespace

int16_t dos_open_read_only(const char* path) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  int slot = -1;
  // Takes the lowest free handle. Looking for it before opening the host file means a full table
  // leaves no descriptor to clean up.
  for (int h = FIRST_PROGRAM_HANDLE; h < DOS_HANDLES && slot < 0; ++h) {
    if (!machine.dos_files.handles[h].open) slot = h;
  }
  if (slot < 0) return static_cast<int16_t>(dos_fail(machine, DOS_EMFILE));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return static_cast<int16_t>(dos_fail(machine, dos_error_from_host(errno)));
  struct stat info {};
  // The host lets a directory be opened for reading, so the type is checked afterwards and the
  // descriptor closed again before the request fails.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return static_cast<int16_t>(dos_fail(machine, DOS_EACCES));
  }
  machine.dos_files.handles[slot] = DosFile{true, fd, S_ISREG(info.st_mode), 0};
  return static_cast<int16_t>(slot);
}

namespace {

// Up to `count` bytes at `position`, as many as the host gives in one read (0 at the end);
// a read that a signal cut short is made again.
ssize_t read_at(int fd, uint8_t* out, size_t count, uint64_t position) {
  for (;;) {
    // pread leaves the descriptor's own offset alone, so for regular files DosFile::position is
    // the only record of where the program is.
    const ssize_t n = pread(fd, out, count, static_cast<off_t>(position));
    if (n >= 0 || errno != EINTR) return n;
  }
}

// A regular file's bytes from its position on, through the read-ahead. Gives how many, or -1
// with errno when the host fails the bytes the request itself reaches.
int64_t read_regular(DosFiles& files, int16_t handle, DosFile& file, uint8_t* out, size_t count) {
  // With an empty read-ahead, a 128-byte request at position 0 first fills the buffer with up to
  // 16384 bytes, then goes round the loop and copies 128 of them. A following request at 128 is
  // served from memory.
  size_t got = 0;
  while (got < count) {
    const uint64_t at = file.position;
    if (files.ahead_handle == handle && at >= files.ahead_start &&
        at < files.ahead_start + files.ahead_size) {
      const size_t held = static_cast<size_t>(files.ahead_start + files.ahead_size - at);
      const size_t n = held < count - got ? held : count - got;
      std::memcpy(out + got, files.ahead + (at - files.ahead_start), n);
      got += n;
      file.position += n;
      continue;
    }
    const size_t want = count - got;
    ssize_t n = -1;
    if (want < READ_AHEAD_BYTES) {
      // One buffer serves all handles, so a refill for this file drops whatever was held for
      // another.
      n = read_at(file.fd, files.ahead, READ_AHEAD_BYTES, at);
      if (n > 0) {
        files.ahead_handle = handle;
        files.ahead_start = at;
        files.ahead_size = static_cast<uint32_t>(n);
        continue;
      }
      // Nothing usable was read, so the buffer must not be matched by a later request.
      files.ahead_handle = -1;
    }
    // A large request goes straight to the caller's memory, and one the read-ahead failed on
    // asks for its own bytes alone, so that only they can fail it.
    if (n != 0) n = read_at(file.fd, out + got, want, at);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
    file.position += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(got);
}

// Handle numbers are used again after a close. Without this, the next file opened under the same
// number could be given the old file's bytes.
void forget_read_ahead(DosFiles& files, int16_t handle) {
  if (files.ahead_handle == handle) files.ahead_handle = -1;
}

}  // namespace

int32_t dos_read(int16_t handle, void* destination, uint16_t count) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  // Requests on a bad handle are not counted. The count goes up before the comparison, so a
  // fail_read of 1 fails the first read.
  if (++machine.dos_files.reads == machine.dos_files.fail_read) return dos_fail(machine, DOS_EIO);
  auto* out = static_cast<uint8_t*>(destination);
  if (file->regular) {
    const int64_t got = read_regular(machine.dos_files, handle, *file, out, count);
    if (got < 0) return dos_fail(machine, dos_error_from_host(errno));
    return static_cast<int32_t>(got);
  }
  size_t got = 0;
  // A pipe or device may give fewer bytes than asked for, so reading goes on until the count is
  // met or the end is reached.
  while (got < count) {
    ssize_t n = read(file->fd, out + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos_fail(machine, dos_error_from_host(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int32_t>(got);
}

int32_t dos_seek(int16_t handle, uint32_t position) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  if (file->regular) {
    // Only the position changes, without asking the host. The read-ahead stays valid because each
    // read checks it against the position, and a seek past the end shows up as a read of 0 bytes.
    file->position = position;
    return static_cast<int32_t>(position);
  }
  off_t at = lseek(file->fd, static_cast<off_t>(position), SEEK_SET);
  if (at < 0) return dos_fail(machine, dos_error_from_host(errno));
  return static_cast<int32_t>(at);
}

int dos_eof(int16_t handle) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  struct stat info {};
  // A regular file's descriptor offset does not follow the program's reads, so the stored position
  // is used. Other files are asked through lseek, which fails on a pipe and makes the result -1.
  off_t at = file->regular ? static_cast<off_t>(file->position) : lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || fstat(file->fd, &info) != 0) return dos_fail(machine, dos_error_from_host(errno));
  return at >= info.st_size ? 1 : 0;
}

int dos_close(int16_t handle) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  close(file->fd);
  *file = DosFile{false, -1, false, 0};
  forget_read_ahead(machine.dos_files, handle);
  return 0;
}

void dos_files_close_all(Machine& machine) {
  for (DosFile& file : machine.dos_files.handles) {
    if (file.open) close(file.fd);
    file = DosFile{false, -1, false, 0};
  }
  machine.dos_files.ahead_handle = -1;
}

void dos_files_reset(Machine& machine) {
  // This relies on the open flags already in the table, so they must be valid before the first
  // reset too.
  dos_files_close_all(machine);
  machine.dos_files.reads = 0;
  machine.dos_files.fail_read = 0;
}
