#include "flic/result_text.h"

#include "platform/dos.h"

// Indexed by -code - 1; the two entries answered by the system stay empty.
static const char* const FAILURE_TEXTS[9] = {
    "Unspecified error",     "Not enough memory", "Not a flic file",
    "Bad frame in flic",     "",                  "",
    "Couldn't open display", "Couldn't open keyboard", "User canceled action",
};

const char* result_text(ResultCode code) {
  if (code >= 0) return "Success";
  if (code == RESULT_OPEN_FAILED || code == RESULT_READ_FAILED) return dos_error_text();
  if (code >= -9) return FAILURE_TEXTS[-code - 1];
  return "Unknown error";
}
