#pragma once
// The tools' reader of a flic: the file read into memory whole (a bare .fli/.flc, or a program
// image with a flic behind it), read through the memory back end of the flic source by the
// player's own header reader and record walker, and each frame decoded onto a memory surface of
// the flic's own size that keeps its own palette. No virtual PC is involved; the reader knows
// which frame and which offset a fault is at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/display.h"
#include "flic/flic_source.h"
#include "flic/frame_records.h"
#include "base/result_code.h"

constexpr int64_t MEMORY_SURFACE_MAX_PIXELS = 64 * 1024 * 1024;

// Where and why reading stopped.
struct FlicFault {
  ResultCode code;       // 0 while nothing has gone wrong
  uint32_t frame;        // the record's number (1 = frame 1); 0 for the file or its header
  uint64_t offset;       // of that record, counted from the flic's first byte
  int error_number;      // the system's reason for RESULT_OPEN_FAILED and RESULT_READ_FAILED
};

// Opens the flic that begins at `flic` (`file_offset` bytes into its file, `length` bytes to
// the file's end) for reading from memory; the failures of read_flic_header.
ResultCode open_flic_in_memory(FlicReader& reader, const uint8_t* flic, uint64_t length, uint32_t file_offset);
// Whether a memory source has been read to the end of its file.
inline bool read_to_end(const FlicSource& source) { return source.at >= source.length; }

// Whether a file's bytes hold a flic, and where it begins: at 0 for a bare .fli/.flc, else at
// the value of a program image's animation slot where a flic's magic lies there (*offset, also
// when the header is then refused). `reader` gets the flic opened in memory by the player's own
// header reader: 0, RESULT_NOT_FLIC, or RESULT_CUT_SHORT for a header that the file cuts off.
// The one answer that play, pack, info and frames take.
ResultCode sniff_flic(const uint8_t* bytes, size_t size, FlicReader& reader, uint32_t* offset);

struct FlicFile {
  std::vector<uint8_t> bytes;  // the whole file
  uint32_t flic_offset;        // where the flic begins in it
  FlicHeader stored;           // the header as the file has it (an FLI speed in jiffies)
  FlicReader reader;           // the header as the player takes it, and the place of the next record
  FlicFault fault;
};

// Reads the whole file at `path` (at most 4 GiB). 0, or RESULT_OPEN_FAILED or RESULT_READ_FAILED
// with the reason in the fault.
ResultCode read_file_bytes(const char* path, std::vector<uint8_t>& bytes, FlicFault& fault);

// Reads the file at `path` and its flic header. 0, RESULT_OPEN_FAILED or RESULT_READ_FAILED (the
// reason in fault.error_number), RESULT_NOT_FLIC, or RESULT_CUT_SHORT for a header that the
// file cuts off.
ResultCode open_flic_file(FlicFile& file, const char* path);
// The next frame record. On a failure the fault names the record. A record that the end of the
// file cuts short after its magic is taken as the player takes it: RESULT_SUCCESS with
// record->missing bytes to be read as zeros, and the file is read to its end behind it.
ResultCode next_frame(FlicFile& file, FrameRecord* record);
inline bool flic_file_at_end(const FlicFile& file) { return read_to_end(file.reader.source); }
// What went wrong, without full stop: for a fault in a frame "frame 3 at offset 5000: ...".
std::string flic_fault_text(const FlicFault& fault);

// Decoding frame by frame: from an all-zero picture and palette, each frame is drawn onto the
// memory surface, whose palette then holds the colours after that frame.
struct FlicDecoder {
  FlicFile file;
  std::vector<uint8_t> pixels;
  uint8_t palette[PALETTE_ARRAY_BYTES];  // 0..63 each
  DisplaySurface surface;
  uint32_t frames_decoded = 0;
  uint64_t missing = 0;           // of the frame decoded last: its bytes past the end of the file
  std::vector<uint8_t> cut_body;  // such a frame's body, its missing part as zeros
};

// Opens the flic at `path` and prepares a zero picture of its size and a zero palette. The
// failures of open_flic_file, and RESULT_NOT_FLIC also for a size that is not a drawable picture.
ResultCode open_flic_decoder(FlicDecoder& decoder, const char* path);
// The same for a flic already opened into decoder.file, so that its header can be looked at
// before the picture is allocated.
ResultCode start_flic_decoder(FlicDecoder& decoder);
// Decodes the next frame record onto the surface; one that the file cuts short as the player
// decodes it, with zeros for its missing bytes (decoder.missing says how many).
ResultCode decode_next_frame(FlicDecoder& decoder);
void close_flic_decoder(FlicDecoder& decoder);
