#pragma once
// The one status type of the system. Every fallible operation returns a ResultCode: zero or
// positive for success, a negative code naming the failure, and the first negative code travels
// back unchanged to whoever started the operation. Each family owns a range of its own, so a
// code names its failure wherever it ends up:
//
//   -1 ..  -19  the flic player and its devices (the show's own messages are indexed by these)
//  -20 ..  -29  the flic encoder
//  -30 ..  -39  the packer
//  -40 ..  -49  the PSF font reader
//  -50 ..  -59  the asset readers and writers of the build
//  -60 ..  -69  the encoder's picture and video readers and its colour quantiser
#include <cstdint>

using ResultCode = int16_t;

constexpr ResultCode RESULT_SUCCESS = 0;

// The flic player and its devices.
// -1, -8 and -9 are given by no operation; the show's message table still has their texts
// ("Unspecified error", "Couldn't open keyboard", "User canceled action").
constexpr ResultCode RESULT_NO_MEMORY = -2;
constexpr ResultCode RESULT_NOT_FLIC = -3;
constexpr ResultCode RESULT_BAD_FRAME = -4;
constexpr ResultCode RESULT_OPEN_FAILED = -5;  // the system's error number says why
constexpr ResultCode RESULT_READ_FAILED = -6;  // the system's error number says why
constexpr ResultCode RESULT_DISPLAY_FAILED = -7;
constexpr ResultCode RESULT_KEY_PRESSED = -10;  // a key ended playback: a normal end
// Only the tools' reader gives this one, and words it itself: a header or a frame record runs
// past the end of the file. The player reads the missing tail as zeros; the tools, holding the
// whole file, call that a fault of the file.
constexpr ResultCode RESULT_CUT_SHORT = -11;
// Only the tools' reader gives this one too: the name is a FIFO, a device or a socket, which
// could block the read or never end it.
constexpr ResultCode RESULT_NOT_A_FILE = -12;

// The flic encoder.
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

// The packer.
constexpr ResultCode PACK_SIZE_FIXED = 1;  // success; the appended flic's size field was corrected
constexpr ResultCode PACK_NO_MARKER = -30;
constexpr ResultCode PACK_MANY_MARKERS = -31;
constexpr ResultCode PACK_NOT_A_FLIC = -32;
constexpr ResultCode PACK_READ_FAILED = -33;
constexpr ResultCode PACK_IMAGE_TOO_LARGE = -34;
constexpr ResultCode PACK_FLIC_CUT_SHORT = -35;  // a frame record runs past the end of the file
constexpr ResultCode PACK_BAD_FRAME = -36;       // a frame record without its F1FAh magic

// The PSF font reader.
constexpr ResultCode PSF_FILE_MISSING = -40;
constexpr ResultCode PSF_READ_FAILED = -41;
constexpr ResultCode PSF_BAD_FORMAT = -42;
constexpr ResultCode PSF_NO_UNICODE_TABLE = -43;

// The asset readers and writers of the build.
constexpr ResultCode ARRAY_SOURCE_WRITE_FAILED = -50;

// The encoder's picture and video readers and its colour quantiser.
constexpr ResultCode PNG_UNREADABLE = -60;
constexpr ResultCode PNG_TOO_MANY_COLOURS = -61;
constexpr ResultCode PNG_TOO_LARGE = -62;  // wider or taller than 32767
constexpr ResultCode GIF_UNREADABLE = -63;
constexpr ResultCode VIDEO_UNREADABLE = -64;
constexpr ResultCode INPUT_UNKNOWN = -65;  // neither a picture nor a video the readers know
constexpr ResultCode QUANTISE_FAILED = -66;
