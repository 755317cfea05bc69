#pragma once
// DOS error numbers as the C library's errno carries them, and their standard texts. The files
// and the memory services set the number; dos_error_text (dos.h) gives its text.

struct Machine;

constexpr int DOS_ENOENT = 2;   // "No such file or directory"
constexpr int DOS_EMFILE = 4;   // "Too many open files"
constexpr int DOS_EACCES = 5;   // "Permission denied"
constexpr int DOS_EBADF = 6;    // "Bad file number"
constexpr int DOS_ENOMEM = 8;   // "Not enough memory"
constexpr int DOS_EINVAL = 19;  // "Invalid argument"
constexpr int DOS_EIO = 30;     // "Read fault"

const char* dos_error_message(int number);
// The DOS error number for a host errno value.
int dos_error_from_host(int host_errno);

struct DosError {
  int number;
  char text[96];  // the message buffer that dos_error_text fills
};

void dos_error_reset(Machine& machine);
// Sets the error number; gives -1, what a failing request returns.
int dos_fail(Machine& machine, int number);
