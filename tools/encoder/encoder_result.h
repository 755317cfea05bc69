#pragma once
// Messages for the encoder's result codes (their numbers live with every other family's).
#include "base/result_code.h"

// A short message for an encoder code, for tools' error lines.
const char* encoder_result_text(ResultCode code);
