#pragma once
// Frame records: the 16-byte header in front of every frame's chunks, the one rule for how far
// a record reaches, and the one walker that reads them one after the other from a flic source.
#include <cstddef>
#include <cstdint>

#include "devices/files.h"
#include "flic/flic_source.h"
#include "flic/read_position.h"
#include "base/result_code.h"

struct FrameRecordLayout {
  uint32_t size;         // 0  the whole record, these 16 bytes included
  uint16_t magic;        // 4  FRAME_MAGIC
  uint16_t chunks;       // 6  chunks in the body
  uint8_t reserved[8];   // 8
};

constexpr uint32_t FRAME_HEADER_BYTES = 16;
static_assert(sizeof(FrameRecordLayout) == FRAME_HEADER_BYTES);
constexpr uint32_t FRAME_SIZE_AT = offsetof(FrameRecordLayout, size);
constexpr uint32_t FRAME_MAGIC_AT = offsetof(FrameRecordLayout, magic);
constexpr uint32_t FRAME_CHUNKS_AT = offsetof(FrameRecordLayout, chunks);
constexpr uint16_t FRAME_MAGIC = 0xF1FA;

struct FrameHeader {
  int32_t size;
  uint16_t magic;
  uint16_t chunks;
};

FrameHeader decode_frame_header(const uint8_t bytes[FRAME_HEADER_BYTES]);

// The bytes of body behind a record's header. Every size up to the header's own 16 bytes,
// negative ones included, is an empty record: it has no body and the next record follows its
// header. The body is counted only above that, so the subtraction cannot overflow (a size of
// -2^31 would otherwise wrap to a body of almost 2 GB).
inline uint32_t frame_body_bytes(const FrameHeader& header) {
  if (header.size <= static_cast<int32_t>(FRAME_HEADER_BYTES)) return 0;
  return static_cast<uint32_t>(header.size) - FRAME_HEADER_BYTES;
}

// A frame record as the walker gives it.
struct FrameRecord {
  FrameHeader header;
  uint64_t offset;    // from the flic's first byte
  uint32_t number;    // 1 for frame 1, counted from the header's frame 1 on
  ReadPosition body;  // the body, or of a body that the file cuts short the part that is there
  uint64_t missing;   // the record's bytes (header and body) past the end of the file, where the
                      // source knows where the file ends; they read as zeros
  HugeBlock block;    // what holds the body read from a DOS file
};

// The one walker of frame records, over either back end of the source: the record at the
// source's place, its header read into a cleared record and its body taken when it has one, and
// the source moved past it. A record without the frame magic is RESULT_BAD_FRAME, or
// RESULT_CUT_SHORT where the source knows that the file ends inside its header; the DOS file
// adds RESULT_READ_FAILED and RESULT_NO_MEMORY. A record that the file cuts short behind its
// magic is read as the player reads it, with zeros for what is missing. After a failure the
// record names the faulty one (offset, number, the header as read) and holds no body.
ResultCode next_frame_record(FlicSource& source, FrameRecord* record);
// Gives back what holds the record's body; a record without one is left alone.
void release_frame_record(const FlicSource& source, FrameRecord* record);
