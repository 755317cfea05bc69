// DOS file handles over the host's files.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/dos_errors.h"
#include "platform/machine.h"

namespace {

constexpr int FIRST_PROGRAM_HANDLE = 5;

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
  for (int h = FIRST_PROGRAM_HANDLE; h < DOS_HANDLES && slot < 0; ++h) {
    if (!machine.dos_files.handles[h].open) slot = h;
  }
  if (slot < 0) return static_cast<int16_t>(dos_fail(machine, DOS_EMFILE));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return static_cast<int16_t>(dos_fail(machine, dos_error_from_host(errno)));
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return static_cast<int16_t>(dos_fail(machine, DOS_EACCES));
  }
  machine.dos_files.handles[slot] = DosFile{true, fd};
  return static_cast<int16_t>(slot);
}

int32_t dos_read(int16_t handle, void* destination, uint16_t count) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  if (++machine.dos_files.reads == machine.dos_files.fail_read) return dos_fail(machine, DOS_EIO);
  auto* out = static_cast<uint8_t*>(destination);
  size_t got = 0;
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
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || fstat(file->fd, &info) != 0) return dos_fail(machine, dos_error_from_host(errno));
  return at >= info.st_size ? 1 : 0;
}

int dos_close(int16_t handle) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  DosFile* file = file_of(machine, handle);
  if (file == nullptr) return dos_fail(machine, DOS_EBADF);
  close(file->fd);
  *file = DosFile{false, -1};
  return 0;
}

void dos_files_close_all(Machine& machine) {
  for (DosFile& file : machine.dos_files.handles) {
    if (file.open) close(file.fd);
    file = DosFile{false, -1};
  }
}

void dos_files_reset(Machine& machine) {
  dos_files_close_all(machine);
  machine.dos_files.reads = 0;
  machine.dos_files.fail_read = 0;
}
