#pragma once
// Result codes of the encoder and the packer. Like every operation of the system that can fail,
// these return 0 (or a positive value) on success and pass the first negative result on.
#include <cstdint>

using ResultCode = int16_t;

constexpr ResultCode ENCODE_OK = 0;
constexpr ResultCode ENCODE_NO_FRAMES = -20;
constexpr ResultCode ENCODE_BAD_SIZE = -21;        // width or height outside 1..32767
constexpr ResultCode ENCODE_MIXED_SIZES = -22;     // a frame differs in size from the first
constexpr ResultCode ENCODE_BAD_PIXELS = -23;      // pixel buffer is not width x height
constexpr ResultCode ENCODE_BAD_PALETTE = -24;     // not 768 values, or a value above 63
constexpr ResultCode ENCODE_TOO_MANY_FRAMES = -25; // more than 65,535 frames
constexpr ResultCode ENCODE_BAD_SPEED = -26;       // FLI speed above 65,535 jiffies
constexpr ResultCode ENCODE_NOT_STARTED = -27;     // frame added before begin or after finish
constexpr ResultCode ENCODE_TOO_LARGE = -28;       // flic would pass 4 GiB
constexpr ResultCode WRITE_FAILED = -29;           // output file could not be written

// A short message for a code of this header, for tools' error lines.
const char* encoder_result_text(ResultCode code);
