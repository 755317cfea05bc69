/*
 * Maps an encoder result code to a fixed phrase; the strings are literals, so nobody frees them
 * and the pointer stays valid.
 */
#include "tools/encoder/encoder_result.h"

const char* encoder_result_text(ResultCode code) {
  switch (code) {
    case ENCODE_NO_FRAMES: return "no frames to encode";
    case ENCODE_BAD_SIZE: return "frame width and height must be 1..32767";
    case ENCODE_MIXED_SIZES: return "frames of different sizes";
    case ENCODE_BAD_PIXELS: return "pixel buffer does not match the frame size";
    case ENCODE_BAD_PALETTE: return "palette must hold 768 values of 0..63";
    case ENCODE_TOO_MANY_FRAMES: return "more than 65535 frames";
    case ENCODE_BAD_SPEED: return "FLI speed must be 0..65535 jiffies";
    case ENCODE_NOT_STARTED: return "encoder is not open";
    case ENCODE_TOO_LARGE: return "flic would be larger than 4 GiB";
    case WRITE_FAILED: return "cannot write the output file";
    // A code without its own case is judged by its sign, as the encoder's own result checks do.
    default: return code >= 0 ? "success" : "unknown error";
  }
}
