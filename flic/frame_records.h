#pragma once
// Frame records: the 16-byte header in front of every frame's chunks, the one rule for how far
// a record reaches, and the two readers of records one after the other. The player reads them
// through DOS and takes the missing tail of a record that the file cuts short as zeros; the
// tools walk a flic held in memory, where a record cut short is a fault of the file.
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

// The player's reader. Reads the next frame record at the file's position: its header into
// *header and, when the record has a body, the body into a new block (*block stays empty
// otherwise). The caller frees the block. 0, RESULT_BAD_FRAME, RESULT_NO_MEMORY or
// RESULT_READ_FAILED; on a failure no block is held. A body cut short by the end of the file
// reads as zeros.
ResultCode read_frame_record(const FlicReader& reader, FrameHeader* header, HugeBlock* block,
                             uint32_t* body_bytes);

// The tools' reader: the records of a flic that lies whole in memory, from frame 1 on.
struct FrameWalk {
  const uint8_t* flic;  // the flic's first byte (its header)
  uint64_t length;      // bytes from there to the end of the file
  uint64_t at;          // the next record, counted from the flic's first byte
  uint32_t number;      // the next record's number: 1 for frame 1
};

struct FrameRecord {
  FrameHeader header;
  uint64_t offset;    // from the flic's first byte
  uint32_t number;
  ReadPosition body;  // straight over the file's bytes; the part that is there when cut short
  uint64_t missing;   // the record's bytes (header and body) past the end of the file; 0 when whole
};

FrameWalk start_frame_walk(const uint8_t* flic, uint64_t length, uint32_t frame1_offset);
inline bool frame_walk_at_end(const FrameWalk& walk) { return walk.at >= walk.length; }

// The record at the walk's place, and the walk moved past it. RESULT_BAD_FRAME for a record
// without the frame magic, RESULT_CUT_SHORT for one whose header or body runs past the end of
// the file; after a failure `record` holds what could be read (offset, number, header, the
// body that is there, how much is missing) and the walk stays where it was, naming the faulty
// record.
ResultCode next_frame_record(FrameWalk& walk, FrameRecord* record);

// Whether a record that next_frame_record found cut short is one the player still reads: its
// magic is in the file, so the player takes the missing bytes as zeros.
inline bool readable_cut_short(const FrameRecord& record) {
  return record.missing > 0 && record.header.magic == FRAME_MAGIC;
}
// Moves the walk past a record that next_frame_record found cut short: to the end of the file.
void pass_cut_short_record(FrameWalk& walk);
