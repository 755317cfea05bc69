#include "flic/flic_source.h"

#include "devices/files.h"
#include "flic/animation_slot.h"
#include "flic/read_position.h"

FlicHeader decode_flic_header(const uint8_t bytes[FLIC_HEADER_BYTES]) {
  ReadPosition at = read_position(bytes, FLIC_HEADER_BYTES);
  FlicHeader header{};
  header.size = take_dword(at);
  header.magic = take_word(at);
  header.frames = take_word(at);
  header.width = static_cast<int16_t>(take_word(at));
  header.height = static_cast<int16_t>(take_word(at));
  header.depth = take_word(at);
  header.flags = take_word(at);
  header.speed = take_dword(at);
  at.offset = HEADER_FRAME1_AT;
  header.frame1_offset = take_dword(at);
  header.frame2_offset = take_dword(at);
  return header;
}

void make_fli_like_flc(FlicHeader& header) {
  if (header.magic != FLI_MAGIC) return;
  header.frame1_offset = FLI_FRAME1_OFFSET;
  const int32_t jiffies = static_cast<int32_t>(header.speed);
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(jiffies) * 1000u);
  header.speed = static_cast<uint32_t>(product / FLI_JIFFIES_PER_SECOND);
}

ResultCode open_flic_source(FlicReader* reader, const char* path) {
  return open_flic_source_at(reader, path, animation_offset());
}

ResultCode open_flic_source_at(FlicReader* reader, const char* path, uint32_t file_offset) {
  *reader = FlicReader{};
  ResultCode result = open_read_only(&reader->handle, path);
  if (result < 0) return result;
  reader->file_offset = file_offset;
  seek_in_flic(*reader, 0);
  // Nothing behind the image reads as no bytes and no error: the header stays zero.
  uint8_t bytes[FLIC_HEADER_BYTES] = {};
  result = read_bytes(reader->handle, bytes, FLIC_HEADER_BYTES);
  if (result < 0) {
    close_flic_source(*reader);
    return result;
  }
  reader->header = decode_flic_header(bytes);
  if (reader->header.magic == FLC_MAGIC) {
    seek_in_flic(*reader, reader->header.frame1_offset);
    return RESULT_SUCCESS;
  }
  if (reader->header.magic == FLI_MAGIC) {
    make_fli_like_flc(reader->header);  // the header read has left the file at frame 1
    return RESULT_SUCCESS;
  }
  close_flic_source(*reader);
  return RESULT_NOT_FLIC;
}

void close_flic_source(FlicReader& reader) {
  close_file(reader.handle);
  reader = FlicReader{};
}

void center_flic_on_surface(FlicReader& reader, const DisplaySurface& surface) {
  const FlicPlacement placed = centred_placement(reader.header.width, reader.header.height, surface);
  reader.origin_x = placed.origin_x;
  reader.origin_y = placed.origin_y;
}

void seek_in_flic(const FlicReader& reader, uint32_t offset) {
  seek_from_start(reader.handle, reader.file_offset + offset);
}
