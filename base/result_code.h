#pragma once
// The one status type of the system. Every fallible operation returns a ResultCode: zero or
// positive for success, a negative code naming the failure, and the first negative code travels
// back unchanged to whoever started the operation. Each family owns a range of its own, so a
// code names its failure wherever it ends up, and every code is a row of STATUS_TABLE below with
// its family and its text: a new code is a constant here and a row there.
#include <cstddef>
#include <cstdint>
#include <iterator>

using ResultCode = int16_t;

constexpr ResultCode RESULT_SUCCESS = 0;

// The player and its devices: the failures the show prints a message for. -1, -8 and -9 are
// given by no operation; the show's messages still have their texts.
constexpr ResultCode RESULT_UNSPECIFIED = -1;
constexpr ResultCode RESULT_NO_MEMORY = -2;
constexpr ResultCode RESULT_NOT_FLIC = -3;
constexpr ResultCode RESULT_BAD_FRAME = -4;
constexpr ResultCode RESULT_OPEN_FAILED = -5;  // the system's error number says why
constexpr ResultCode RESULT_READ_FAILED = -6;  // the system's error number says why
constexpr ResultCode RESULT_DISPLAY_FAILED = -7;
constexpr ResultCode RESULT_NO_KEYBOARD = -8;
constexpr ResultCode RESULT_USER_CANCELED = -9;

// The player's codes beyond the show's messages: the show has no words for them.
constexpr ResultCode RESULT_KEY_PRESSED = -10;  // a key ended playback: a normal end
// Only the tools' reader gives this one: a header or a frame record runs past the end of the
// file. The player reads the missing tail as zeros; the tools, holding the whole file, call that
// a fault of the file.
constexpr ResultCode RESULT_CUT_SHORT = -11;
// Only the tools' reader gives this one too: the name is a FIFO, a device or a socket, which
// could block the read or never end it.
constexpr ResultCode RESULT_NOT_A_FILE = -12;

// The flic encoder.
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

// The PSF font reader and the font tables built from its fonts.
constexpr ResultCode PSF_FILE_MISSING = -40;
constexpr ResultCode PSF_READ_FAILED = -41;
constexpr ResultCode PSF_BAD_FORMAT = -42;
constexpr ResultCode PSF_NO_UNICODE_TABLE = -43;
constexpr ResultCode FONT_WRONG_CELL = -44;     // a font whose cells are not 8x16
constexpr ResultCode FONT_GLYPH_MISSING = -45;  // a character a table needs has no glyph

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

// The packer's web page.
constexpr ResultCode PAGE_NOT_WASM = -70;       // not a WebAssembly module this packer can read
constexpr ResultCode PAGE_NO_WEB_BUILD = -71;   // the web build's image folder is incomplete
constexpr ResultCode PAGE_SCRIPT_CLOSES = -72;  // the loader holds "</script", so cannot be inlined
constexpr ResultCode PAGE_NO_PLACE = -73;       // the page has no element to carry the program

enum class StatusFamily : uint8_t {
  SHOW,     // the player and its devices, in the show's own words
  PLAYER,   // the player's and the tools' reader's codes that the show has no words for
  ENCODER,  // the flic encoder
  PACKER,   // the packer
  FONT,     // the PSF font reader and the font tables
  ASSETS,   // the asset readers and writers of the build
  INPUT,    // the encoder's picture and video readers and its colour quantiser
  PAGE,     // the packer's web page
};

// The failures of a family lie in top..bottom; its successes are zero or positive.
struct StatusRange {
  const char* name;
  ResultCode top;  // the end nearest zero
  ResultCode bottom;
  StatusFamily family;
};

inline constexpr StatusRange STATUS_FAMILIES[] = {
    {"show", -1, -9, StatusFamily::SHOW},
    {"player", -10, -19, StatusFamily::PLAYER},
    {"encoder", -20, -29, StatusFamily::ENCODER},
    {"packer", -30, -39, StatusFamily::PACKER},
    {"font", -40, -49, StatusFamily::FONT},
    {"assets", -50, -59, StatusFamily::ASSETS},
    {"encoder input", -60, -69, StatusFamily::INPUT},
    {"web page", -70, -79, StatusFamily::PAGE},
};

struct StatusRow {
  ResultCode code;
  StatusFamily family;
  // The message, without full stop or line end. Empty for the two codes whose text is the
  // system's own for its error number: their callers ask the system.
  const char* text;
};

// The show's family keeps the show's own words, which it prints behind the executable's name;
// the tools put theirs inside lines of their own.
inline constexpr StatusRow STATUS_TABLE[] = {
    {RESULT_SUCCESS, StatusFamily::SHOW, "Success"},
    {RESULT_UNSPECIFIED, StatusFamily::SHOW, "Unspecified error"},
    {RESULT_NO_MEMORY, StatusFamily::SHOW, "Not enough memory"},
    {RESULT_NOT_FLIC, StatusFamily::SHOW, "Not a flic file"},
    {RESULT_BAD_FRAME, StatusFamily::SHOW, "Bad frame in flic"},
    {RESULT_OPEN_FAILED, StatusFamily::SHOW, ""},
    {RESULT_READ_FAILED, StatusFamily::SHOW, ""},
    {RESULT_DISPLAY_FAILED, StatusFamily::SHOW, "Couldn't open display"},
    {RESULT_NO_KEYBOARD, StatusFamily::SHOW, "Couldn't open keyboard"},
    {RESULT_USER_CANCELED, StatusFamily::SHOW, "User canceled action"},

    {RESULT_KEY_PRESSED, StatusFamily::PLAYER, "a key ended playback"},
    {RESULT_CUT_SHORT, StatusFamily::PLAYER, "cut short by the end of the file"},
    {RESULT_NOT_A_FILE, StatusFamily::PLAYER, "not a regular file"},

    {ENCODE_NO_FRAMES, StatusFamily::ENCODER, "no frames to encode"},
    {ENCODE_BAD_SIZE, StatusFamily::ENCODER, "frame width and height must be 1..32767"},
    {ENCODE_MIXED_SIZES, StatusFamily::ENCODER, "frames of different sizes"},
    {ENCODE_BAD_PIXELS, StatusFamily::ENCODER, "pixel buffer does not match the frame size"},
    {ENCODE_BAD_PALETTE, StatusFamily::ENCODER, "palette must hold 768 values of 0..63"},
    {ENCODE_TOO_MANY_FRAMES, StatusFamily::ENCODER, "more than 65535 frames"},
    {ENCODE_BAD_SPEED, StatusFamily::ENCODER, "FLI speed must be 0..65535 jiffies"},
    {ENCODE_NOT_STARTED, StatusFamily::ENCODER, "encoder is not open"},
    {ENCODE_TOO_LARGE, StatusFamily::ENCODER, "flic would be larger than 4 GiB"},
    {WRITE_FAILED, StatusFamily::ENCODER, "cannot write the output file"},

    {PACK_SIZE_FIXED, StatusFamily::PACKER, "the flic's size field was wrong and has been corrected"},
    {PACK_NO_MARKER, StatusFamily::PACKER, "the image has no animation-offset marker"},
    {PACK_MANY_MARKERS, StatusFamily::PACKER,
     "the image holds the animation-offset marker more than once, and its symbol table does not "
     "say which is the slot"},
    {PACK_NOT_A_FLIC, StatusFamily::PACKER, "not a flic file (no AF11h/AF12h header)"},
    {PACK_READ_FAILED, StatusFamily::PACKER, "cannot read the file"},
    {PACK_IMAGE_TOO_LARGE, StatusFamily::PACKER, "image and flic together pass 4 GiB"},
    {PACK_FLIC_CUT_SHORT, StatusFamily::PACKER, "the flic is cut short: a frame record runs past its end"},
    {PACK_BAD_FRAME, StatusFamily::PACKER, "Bad frame in flic"},

    {PSF_FILE_MISSING, StatusFamily::FONT, "font file not found"},
    {PSF_READ_FAILED, StatusFamily::FONT, "cannot read the font file"},
    {PSF_BAD_FORMAT, StatusFamily::FONT, "not a PSF font"},
    {PSF_NO_UNICODE_TABLE, StatusFamily::FONT, "font has no Unicode table"},
    {FONT_WRONG_CELL, StatusFamily::FONT, "the font's cells are not 8x16"},
    {FONT_GLYPH_MISSING, StatusFamily::FONT, "the font has no glyph for a character the table needs"},

    {ARRAY_SOURCE_WRITE_FAILED, StatusFamily::ASSETS, "cannot write the array source"},

    {PNG_UNREADABLE, StatusFamily::INPUT, "cannot read the PNG picture"},
    {PNG_TOO_MANY_COLOURS, StatusFamily::INPUT, "more than 256 colours"},
    {PNG_TOO_LARGE, StatusFamily::INPUT, "picture larger than 32767 pixels a side"},
    {GIF_UNREADABLE, StatusFamily::INPUT, "cannot read the GIF"},
    {VIDEO_UNREADABLE, StatusFamily::INPUT, "cannot read the video"},
    {INPUT_UNKNOWN, StatusFamily::INPUT, "not a picture or a video"},
    {QUANTISE_FAILED, StatusFamily::INPUT, "the colour quantiser failed"},

    {PAGE_NOT_WASM, StatusFamily::PAGE, "not a WebAssembly module"},
    {PAGE_NO_WEB_BUILD, StatusFamily::PAGE, "cannot read the web build's file"},
    {PAGE_SCRIPT_CLOSES, StatusFamily::PAGE,
     "the page's script holds \"</script\" and cannot be put inside the page"},
    {PAGE_NO_PLACE, StatusFamily::PAGE, "the page has no empty glimmerhold-wasm and glimmerhold-js elements"},
};

// What a code without a row of its own is called: the show's words for a code it does not know.
inline constexpr const char UNKNOWN_STATUS_TEXT[] = "Unknown error";

// Found by index, not by pointer: a checked build's null-pointer checks would keep a comparison
// of a table's address with nullptr out of a constant expression.

// Where the first of `count` rows with `code` stands, or `count` when none has it.
constexpr size_t status_row_index(const StatusRow* rows, size_t count, ResultCode code) {
  size_t at = 0;
  while (at < count && rows[at].code != code) ++at;
  return at;
}

// Where the family's range stands in STATUS_FAMILIES, or its size when the family has none.
constexpr size_t status_range_index(StatusFamily family) {
  size_t at = 0;
  while (at < std::size(STATUS_FAMILIES) && STATUS_FAMILIES[at].family != family) ++at;
  return at;
}

// The code's row, or nullptr.
constexpr const StatusRow* status_row(ResultCode code) {
  const size_t at = status_row_index(STATUS_TABLE, std::size(STATUS_TABLE), code);
  return at < std::size(STATUS_TABLE) ? &STATUS_TABLE[at] : nullptr;
}

// The family's range, or nullptr.
constexpr const StatusRange* status_range(StatusFamily family) {
  const size_t at = status_range_index(family);
  return at < std::size(STATUS_FAMILIES) ? &STATUS_FAMILIES[at] : nullptr;
}

// False when two rows share a code.
constexpr bool status_codes_unique(const StatusRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (status_row_index(rows, i, rows[i].code) < i) return false;
  }
  return true;
}

// False when a failure lies outside its family's range, or a family has no range.
constexpr bool status_codes_in_range(const StatusRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const size_t at = status_range_index(rows[i].family);
    if (at == std::size(STATUS_FAMILIES)) return false;
    const StatusRange& range = STATUS_FAMILIES[at];
    if (rows[i].code < 0 && (rows[i].code > range.top || rows[i].code < range.bottom)) return false;
  }
  return true;
}

static_assert(status_codes_unique(STATUS_TABLE, std::size(STATUS_TABLE)), "two status rows share a code");
static_assert(status_codes_in_range(STATUS_TABLE, std::size(STATUS_TABLE)),
              "a status row lies outside its family's range");

// The message for a code: its row's text, else "Success" for any other success and
// UNKNOWN_STATUS_TEXT for any other failure. RESULT_OPEN_FAILED and RESULT_READ_FAILED give ""
// (their text is the system's).
constexpr const char* status_text(ResultCode code) {
  constexpr size_t ROWS = std::size(STATUS_TABLE);
  const size_t at = status_row_index(STATUS_TABLE, ROWS, code);
  if (at < ROWS) return STATUS_TABLE[at].text;
  return code >= 0 ? STATUS_TABLE[status_row_index(STATUS_TABLE, ROWS, RESULT_SUCCESS)].text
                   : UNKNOWN_STATUS_TEXT;
}
