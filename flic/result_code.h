#pragma once
// The status every fallible operation of the flic player and its devices gives back: zero or
// positive for success, a negative code naming the failure. The first negative code travels
// back unchanged to whoever started the operation.
#include <cstdint>

using ResultCode = int16_t;

constexpr ResultCode RESULT_SUCCESS = 0;
constexpr ResultCode RESULT_UNSPECIFIED = -1;
constexpr ResultCode RESULT_NO_MEMORY = -2;
constexpr ResultCode RESULT_NOT_FLIC = -3;
constexpr ResultCode RESULT_BAD_FRAME = -4;
constexpr ResultCode RESULT_OPEN_FAILED = -5;  // the system's error number says why
constexpr ResultCode RESULT_READ_FAILED = -6;  // the system's error number says why
constexpr ResultCode RESULT_DISPLAY_FAILED = -7;
constexpr ResultCode RESULT_KEYBOARD_FAILED = -8;
constexpr ResultCode RESULT_USER_CANCELED = -9;
constexpr ResultCode RESULT_KEY_PRESSED = -10;  // a key ended playback: a normal end
