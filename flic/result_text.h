#pragma once
#include "base/result_code.h"

// The message for a code, without full stop or line end. For RESULT_OPEN_FAILED and
// RESULT_READ_FAILED it is the system's text for its current error number, which lives in the
// system's message buffer until the next such request.
const char* result_text(ResultCode code);
