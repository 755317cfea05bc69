#pragma once
#include "base/result_code.h"

// The show's message for a code, without full stop or line end: the text of a code of the
// show's own family, "Success" for every success and "Unknown error" for every other failure.
// For RESULT_OPEN_FAILED and RESULT_READ_FAILED it is the system's text for its current error
// number, which lives in the system's message buffer until the next such request.
const char* result_text(ResultCode code);
