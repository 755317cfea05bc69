#include "flic/flic_source.h"

#include "devices/files.h"
#include "flic/animation_slot.h"
#include "flic/frame_records.h"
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
  // The product is formed unsigned because signed overflow would be undefined; a huge speed wraps
  // instead. The division then drops the fraction: 5 jiffies give 5000 / 70 = 71 ms.
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(jiffies) * 1000u);
  header.speed = static_cast<uint32_t>(product / FLI_JIFFIES_PER_SECOND);
}

ResultCode read_from_source(FlicSource& source, uint8_t* destination, uint32_t count, uint64_t* missing) {
  return source.back_end->read(source, destination, count, missing);
}

ResultCode read_flic_header(FlicReader& reader) {
  seek_in_flic(reader, 0);
  // Nothing behind the image reads as no bytes and no error: the header stays zero.
  uint8_t bytes[FLIC_HEADER_BYTES] = {};
  uint64_t missing = 0;
  ResultCode result = read_from_source(reader.source, bytes, FLIC_HEADER_BYTES, &missing);
  if (result >= 0) {
    reader.header = decode_flic_header(bytes);
    result = !is_flic_magic(reader.header.magic) ? RESULT_NOT_FLIC
             : missing > 0                       ? RESULT_CUT_SHORT
                                                 : RESULT_SUCCESS;
  }
  if (result < 0) {
    close_flic_source(reader);
    return result;
  }
  reader.source.record_number = 1;
  if (reader.header.magic == FLC_MAGIC) {
    seek_in_flic(reader, reader.header.frame1_offset);
  } else {
    make_fli_like_flc(reader.header);  // the header read has left the source at frame 1
  }
  return RESULT_SUCCESS;
}

namespace {

// The DOS back end: the player's file, read with one request a header and the pieces of
// read_huge for a body, which lands in a large block of its own. A body that the end of the
// file cuts short keeps zeros for its missing tail; DOS does not say where the file ended.

ResultCode read_file(FlicSource& source, uint8_t* destination, uint32_t count, uint64_t*) {
  source.at += count;
  return read_bytes(source.handle, destination, static_cast<uint16_t>(count));
}

ResultCode take_file_body(FlicSource& source, uint32_t bytes, FrameRecord* record) {
  source.at += bytes;
  ResultCode result = alloc_huge(&record->block, bytes);
  if (result < 0) return result;
  result = read_huge(source.handle, &record->block, bytes);
  if (result < 0) {
    free_huge(&record->block);
    return result;
  }
  record->body = read_position(record->block.data, bytes);
  return RESULT_SUCCESS;
}

void release_file_body(FrameRecord* record) { free_huge(&record->block); }

// The position is a DOS long, as the DOS program's sum of its two unsigned longs was: an offset
// that points past 4 GiB wraps round to the start of the file, whose records are then checked
// as any others.
void seek_file(FlicSource& source, uint32_t offset) {
  seek_from_start(source.handle, static_cast<uint32_t>(uint64_t{source.file_offset} + offset));
}

void close_source_file(FlicSource& source) { close_file(source.handle); }

constexpr FlicSourceBackEnd DOS_FILE = {read_file, take_file_body, release_file_body, seek_file,
                                        close_source_file};

}  // namespace

ResultCode open_flic_source(FlicReader* reader, const char* path) {
  return open_flic_source_at(reader, path, animation_offset());
}

ResultCode open_flic_source_at(FlicReader* reader, const char* path, uint32_t file_offset) {
  *reader = FlicReader{};
  const ResultCode result = open_read_only(&reader->source.handle, path);
  if (result < 0) return result;
  reader->source.back_end = &DOS_FILE;
  reader->source.file_offset = file_offset;
  return read_flic_header(*reader);
}

void close_flic_source(FlicReader& reader) {
  if (reader.source.back_end != nullptr) reader.source.back_end->close(reader.source);
  reader = FlicReader{};
}

void center_flic_on_surface(FlicReader& reader, const DisplaySurface& surface) {
  const FlicPlacement placed = centred_placement(reader.header.width, reader.header.height, surface);
  reader.origin_x = placed.origin_x;
  reader.origin_y = placed.origin_y;
}

void seek_in_flic(FlicReader& reader, uint32_t offset) {
  reader.source.back_end->seek(reader.source, offset);
  reader.source.at = offset;
}
