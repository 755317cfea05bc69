#pragma once
// A flic's header and an open flic: the checked header, the source it is read from (a DOS file
// for the player, memory for the tools), and where on the surface it is drawn.
#include <cstddef>
#include <cstdint>

#include "devices/display.h"
#include "flic/placement.h"
#include "base/result_code.h"

// The 128-byte header at the start of a flic file, little-endian, as far as the player uses it.
struct FlicHeaderLayout {
  uint32_t size;           //  0  length of the whole flic; not used by the player
  uint16_t magic;          //  4  FLI_MAGIC or FLC_MAGIC
  uint16_t frames;         //  6  frames, not counting the ring frame
  uint16_t width;          //  8
  uint16_t height;         // 10
  uint16_t depth;          // 12
  uint16_t flags;          // 14
  uint32_t speed;          // 16  FLI: jiffies of 1/70 s; FLC: milliseconds
  uint8_t unused[60];      // 20
  uint32_t frame1_offset;  // 80  FLC only, from the start of the flic
  uint32_t frame2_offset;  // 84  FLC only; 0 when unset
  uint8_t reserved[40];    // 88
};

constexpr uint32_t FLIC_HEADER_BYTES = 128;
static_assert(sizeof(FlicHeaderLayout) == FLIC_HEADER_BYTES);

constexpr uint32_t HEADER_SIZE_AT = offsetof(FlicHeaderLayout, size);
constexpr uint32_t HEADER_MAGIC_AT = offsetof(FlicHeaderLayout, magic);
constexpr uint32_t HEADER_FRAMES_AT = offsetof(FlicHeaderLayout, frames);
constexpr uint32_t HEADER_WIDTH_AT = offsetof(FlicHeaderLayout, width);
constexpr uint32_t HEADER_HEIGHT_AT = offsetof(FlicHeaderLayout, height);
constexpr uint32_t HEADER_DEPTH_AT = offsetof(FlicHeaderLayout, depth);
constexpr uint32_t HEADER_FLAGS_AT = offsetof(FlicHeaderLayout, flags);
constexpr uint32_t HEADER_SPEED_AT = offsetof(FlicHeaderLayout, speed);
constexpr uint32_t HEADER_FRAME1_AT = offsetof(FlicHeaderLayout, frame1_offset);
constexpr uint32_t HEADER_FRAME2_AT = offsetof(FlicHeaderLayout, frame2_offset);
static_assert(HEADER_SPEED_AT == 16 && HEADER_FRAME1_AT == 80 && HEADER_FRAME2_AT == 84);

constexpr uint16_t FLI_MAGIC = 0xAF11;
constexpr uint16_t FLC_MAGIC = 0xAF12;
// FLI frames follow the header directly; FLI speeds count jiffies of 1/70 s.
constexpr uint32_t FLI_FRAME1_OFFSET = 128;
constexpr int32_t FLI_JIFFIES_PER_SECOND = 70;

struct FlicHeader {
  uint32_t size;
  uint16_t magic;
  uint16_t frames;
  int16_t width;
  int16_t height;
  uint16_t depth;
  uint16_t flags;
  uint32_t speed;           // frame interval; milliseconds once the flic is opened
  uint32_t frame1_offset;   // from the start of the flic; set for both kinds once opened
  uint32_t frame2_offset;
};

// Takes the fields out of the header's bytes.
FlicHeader decode_flic_header(const uint8_t bytes[FLIC_HEADER_BYTES]);
inline bool is_flic_magic(uint16_t magic) { return magic == FLI_MAGIC || magic == FLC_MAGIC; }
// FLI headers count the interval in jiffies and leave the first frame's offset to be known;
// afterwards both kinds look alike. An FLC header is left as it is.
void make_fli_like_flc(FlicHeader& header);

struct FrameRecord;
struct FlicSource;

// What a flic is read from: a DOS file (the program) or the file's bytes in memory (the tools).
// The header reader and the frame-record walker read through these, so each is written once
// whichever lies behind them. The place to read from is the source's, below; a read or a
// body moves it on, to no further than the end of the file where the back end knows the end.
struct FlicSourceBackEnd {
  // One request of `count` bytes (a header's, which one DOS read takes) into `destination`.
  // Bytes past the end of the file are not written; a back end that knows where the file ends
  // adds their number to *missing.
  ResultCode (*read)(FlicSource& source, uint8_t* destination, uint32_t count, uint64_t* missing);
  // The body of `bytes` behind a frame record's header, as record->body.
  ResultCode (*take_body)(FlicSource& source, uint32_t bytes, FrameRecord* record);
  // Gives back what take_body holds.
  void (*release_body)(FrameRecord* record);
  // Moves to `offset` from the flic's first byte.
  void (*seek)(FlicSource& source, uint32_t offset);
  void (*close)(FlicSource& source);
};

struct FlicSource {
  const FlicSourceBackEnd* back_end;  // null while nothing is open
  int16_t handle;                     // the DOS file, for the DOS back end
  const uint8_t* bytes;               // the flic's first byte, for the memory back end
  uint64_t length;                    // bytes from there to the end of the file, likewise
  uint32_t file_offset;               // where the flic begins in its file
  uint64_t at;                        // the next byte to read, from the flic's first byte
  uint32_t record_number;             // of the next frame record read: 1 for frame 1
};

// One read through the back end.
ResultCode read_from_source(FlicSource& source, uint8_t* destination, uint32_t count, uint64_t* missing);

struct FlicReader {
  FlicHeader header;  // speed in milliseconds and frame1_offset set for both kinds
  FlicSource source;
  int16_t origin_x;   // surface column of the flic's column 0
  int16_t origin_y;   // surface row of the flic's row 0
};

// Reads and checks the header at the start of the source's flic and leaves the source at frame
// 1. 0, RESULT_NOT_FLIC, RESULT_READ_FAILED, or RESULT_CUT_SHORT for a header that the end of
// the file cuts off (where the back end knows it); after a failure the source is closed.
ResultCode read_flic_header(FlicReader& reader);

// Opens the animation stored behind the program's own executable image at `path`.
// 0, RESULT_NOT_FLIC, RESULT_OPEN_FAILED or RESULT_READ_FAILED; after a failure nothing is open.
ResultCode open_flic_source(FlicReader* reader, const char* path);
// The same for a flic that begins `file_offset` bytes into its file (0 for a bare .fli/.flc).
ResultCode open_flic_source_at(FlicReader* reader, const char* path, uint32_t file_offset);
void close_flic_source(FlicReader& reader);
// Places the flic in the middle of the surface; negative origins when it is larger.
void center_flic_on_surface(FlicReader& reader, const DisplaySurface& surface);
// Where the open flic is drawn, for the chunk decoders.
inline FlicPlacement flic_placement(const FlicReader& reader) {
  return FlicPlacement{reader.header.width, reader.header.height, reader.origin_x, reader.origin_y};
}

// Moves the source to `offset` counted from the start of the flic; the result is not looked at.
void seek_in_flic(FlicReader& reader, uint32_t offset);
