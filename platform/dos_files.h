#pragma once
// DOS file handles over the host's files: open read-only, read, seek, end-of-file test, close
// (dos.h). Handles 0..4 belong to the standard devices, so a program gets 15 of its own before
// "Too many open files", as under DOS. Tests can make any one read request fail.
#include <cstdint>

struct Machine;

constexpr int DOS_HANDLES = 20;

struct DosFile {
  bool open;
  int fd;
};

struct DosFiles {
  DosFile handles[DOS_HANDLES];
  uint32_t reads;      // read requests made so far
  uint32_t fail_read;  // 1-based number of the read request that fails; 0 = none
};

// Power on: every handle closed (any host file still open is closed), counts at 0.
void dos_files_reset(Machine& machine);
// What DOS does at a program's exit: every file it left open is closed.
void dos_files_close_all(Machine& machine);
