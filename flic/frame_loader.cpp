#include "flic/frame_loader.h"

#include "devices/file_reading.h"
#include "flic/chunk_walk.h"

ResultCode read_frame_record(const FlicReader& reader, FrameHeader* header, HugeBlock* block,
                             uint32_t* body_bytes) {
  *block = HugeBlock{};
  *body_bytes = 0;
  // Cleared first, so a header cut short by the end of the file fails the magic test.
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  ResultCode result = read_bytes(reader.handle, bytes, FRAME_HEADER_BYTES);
  *header = decode_frame_header(bytes);
  if (result < 0) return result;
  if (header->magic != FRAME_MAGIC) return RESULT_BAD_FRAME;
  // Every size up to the header's own 16 bytes, negative ones included, is an empty record and
  // costs no memory. The body is counted only above that, so the subtraction cannot overflow
  // (a size of -2^31 would otherwise wrap to a body of almost 2 GB).
  if (header->size <= static_cast<int32_t>(FRAME_HEADER_BYTES)) return RESULT_SUCCESS;
  const uint32_t body = static_cast<uint32_t>(header->size) - FRAME_HEADER_BYTES;
  result = alloc_huge(block, body);
  if (result < 0) return result;
  result = read_huge(reader.handle, block, body);
  if (result < 0) {
    free_huge(block);
    return result;
  }
  *body_bytes = body;
  return RESULT_SUCCESS;
}

ResultCode load_next_frame(const FlicReader& reader, PlaybackDevices& devices, uint8_t decode) {
  FrameHeader header{};
  HugeBlock block{};
  uint32_t body_bytes = 0;
  ResultCode result = read_frame_record(reader, &header, &block, &body_bytes);
  if (result < 0 || block.base == nullptr) return result;
  if (decode != 0) {
    result = decode_frame_chunks(reader, header, read_position(block.data, body_bytes),
                                 devices.display);
  }
  free_huge(&block);
  return result;
}
