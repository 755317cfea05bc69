#pragma once
// DOS file handles over the host's files: open read-only, read, seek, end-of-file test, close
// (dos.h). Handles 0..4 belong to the standard devices, so a program gets 15 of its own before
// "Too many open files", as under DOS. Tests can make any one read request fail.
//
// A regular file is read from the host in pieces of READ_AHEAD_BYTES at least, as a disk
// cache would: a program that reads a frame's header and then its body asks the host once, not
// twice. The file is taken as it stands when its bytes are read ahead; a host error on the way
// is reported by the request that reaches the failing bytes, as without the read-ahead.
#include <cstdint>

struct Machine;

constexpr int DOS_HANDLES = 20;
constexpr uint32_t READ_AHEAD_BYTES = 16384;

struct DosFile {
  bool open;
  int fd;
  bool regular;       // a regular file: read at `position` through the read-ahead
  uint64_t position;  // where the next read starts, for a regular file
};

struct DosFiles {
  DosFile handles[DOS_HANDLES];
  uint32_t reads;      // read requests made so far
  uint32_t fail_read;  // 1-based number of the read request that fails; 0 = none
  int ahead_handle;    // the handle whose bytes `ahead` holds; -1 for none
  uint64_t ahead_start;
  uint32_t ahead_size;
  uint8_t ahead[READ_AHEAD_BYTES];
};

// Power on: every handle closed (any host file still open is closed), counts at 0.
void dos_files_reset(Machine& machine);
// What DOS does at a program's exit: every file it left open is closed.
void dos_files_close_all(Machine& machine);
