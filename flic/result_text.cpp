#include "flic/result_text.h"

#include "platform/dos.h"

const char* result_text(ResultCode code) {
  if (code >= 0) return status_text(RESULT_SUCCESS);
  if (code == RESULT_OPEN_FAILED || code == RESULT_READ_FAILED) return dos_error_text();
  // The show has words for its own family only; a key's end of playback and every tool's code
  // are unknown to it.
  const StatusRow* row = status_row(code);
  return row != nullptr && row->family == StatusFamily::SHOW ? status_text(code) : UNKNOWN_STATUS_TEXT;
}
