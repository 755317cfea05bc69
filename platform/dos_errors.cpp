/*
 * Keeps the number of the last failed DOS request in the machine and turns it into text on demand.
 * A failing service hands dos_fail either a DOS number or one translated from the host's errno,
 * and a later failure replaces it. The text is looked up and copied only when dos_error_text is
 * called.
 */
#include "platform/dos_errors.h"

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/machine.h"

const char* dos_error_message(int number) {
  switch (number) {
    case 0: return "Error 0";
    case DOS_ENOENT: return "No such file or directory";
    case DOS_EMFILE: return "Too many open files";
    case DOS_EACCES: return "Permission denied";
    case DOS_EBADF: return "Bad file number";
    case DOS_ENOMEM: return "Not enough memory";
    case DOS_EINVAL: return "Invalid argument";
    case DOS_EIO: return "Read fault";
    default: return "Unknown error";
  }
}

// Several host errors share one DOS number, and a value without a case becomes DOS_EINVAL.
int dos_error_from_host(int host_errno) {
  switch (host_errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_ENOENT;
    case EMFILE:
    case ENFILE: return DOS_EMFILE;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return DOS_EACCES;
    case EBADF: return DOS_EBADF;
    case ENOMEM: return DOS_ENOMEM;
    case EIO: return DOS_EIO;
    default: return DOS_EINVAL;
  }
}

void dos_error_reset(Machine& machine) { machine.dos_error = DosError{}; }

int dos_fail(Machine& machine, int number) {
  machine.dos_error.number = number;
  return -1;
}

const char* dos_error_text() {
  DosError& error = current_machine().dos_error;
  std::snprintf(error.text, sizeof error.text, "%s", dos_error_message(error.number));
  return error.text;
}
