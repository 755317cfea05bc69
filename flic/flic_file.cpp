#include "flic/flic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "flic/animation_slot_finder.h"
#include "flic/chunks.h"

namespace {

// Every offset of a flic is 32 bits, so no flic reaches beyond this.
constexpr uint64_t FLIC_FILE_MAX_BYTES = 0xFFFFFFFFull;
// More than any one packet of any chunk kind takes (a colour packet of 256 entries is 770 bytes),
// with a chunk header behind it.
constexpr uint64_t CUT_BODY_MARGIN = 64 * 1024;

ResultCode fail(FlicFault& fault, ResultCode code, uint32_t frame, uint64_t offset) {
  fault = FlicFault{code, frame, offset, errno};
  return code;
}

// The memory back end: the file's bytes as they are, a record's body straight over them. What
// the file lacks is counted, never read: a header gets zeros for it, a body only the part there.

uint64_t bytes_there(const FlicSource& source, uint64_t count) {
  const uint64_t left = source.at < source.length ? source.length - source.at : 0;
  return std::min(count, left);
}

ResultCode read_memory(FlicSource& source, uint8_t* destination, uint32_t count, uint64_t* missing) {
  const uint64_t present = bytes_there(source, count);
  if (present > 0) std::memcpy(destination, source.bytes + source.at, present);
  source.at += present;
  *missing += count - present;
  return RESULT_SUCCESS;
}

ResultCode take_memory_body(FlicSource& source, uint32_t bytes, FrameRecord* record) {
  const uint64_t present = bytes_there(source, bytes);
  if (present > 0) record->body = read_position(source.bytes + source.at, static_cast<uint32_t>(present));
  source.at += present;
  record->missing += bytes - present;
  return RESULT_SUCCESS;
}

void release_memory_body(FrameRecord*) {}

void seek_memory(FlicSource&, uint32_t) {}

void close_memory(FlicSource&) {}

constexpr FlicSourceBackEnd MEMORY = {read_memory, take_memory_body, release_memory_body, seek_memory,
                                      close_memory};

bool flic_magic_at(const uint8_t* bytes, size_t size, uint64_t offset) {
  if (offset > size || size - offset < HEADER_MAGIC_AT + 2) return false;
  return is_flic_magic(static_cast<uint16_t>(bytes[offset + HEADER_MAGIC_AT] |
                                             (bytes[offset + HEADER_MAGIC_AT + 1] << 8)));
}

// 0 when the bytes begin with a flic header, else the value of a program image's slot when a
// flic header lies there, else 0 (opening the flic then reports what is wrong).
uint32_t flic_place(const uint8_t* bytes, size_t size) {
  if (flic_magic_at(bytes, size, 0)) return 0;
  const SlotSearch slot = find_animation_slot(bytes, size);
  if (slot.found != SlotFound::ONE) return 0;
  const uint32_t offset = slot_value(bytes, slot.offset);
  return offset != 0 && flic_magic_at(bytes, size, offset) ? offset : 0;
}

}  // namespace

ResultCode open_flic_in_memory(FlicReader& reader, const uint8_t* flic, uint64_t length, uint32_t file_offset) {
  reader = FlicReader{};
  reader.source.back_end = &MEMORY;
  reader.source.bytes = flic;
  reader.source.length = length;
  reader.source.file_offset = file_offset;
  return read_flic_header(reader);
}

ResultCode sniff_flic(const uint8_t* bytes, size_t size, FlicReader& reader, uint32_t* offset) {
  *offset = flic_place(bytes, size);
  return open_flic_in_memory(reader, bytes + *offset, size - *offset, *offset);
}

ResultCode read_file_bytes(const char* path, std::vector<uint8_t>& bytes, FlicFault& fault) {
  bytes.clear();
  errno = 0;
  // Opened without blocking, so that a FIFO without a writer is refused instead of waited on.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(fault, RESULT_OPEN_FAILED, 0, 0);
  struct stat about {};
  const bool known = ::fstat(fd, &about) == 0;
  FILE* file = known && S_ISREG(about.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    const int error = !known || S_ISREG(about.st_mode) ? errno : S_ISDIR(about.st_mode) ? EISDIR : 0;
    ::close(fd);
    errno = error;
    return fail(fault, error == 0 ? RESULT_NOT_A_FILE : RESULT_READ_FAILED, 0, 0);
  }
  uint8_t piece[1 << 16];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
    if (bytes.size() + got > FLIC_FILE_MAX_BYTES) {
      std::fclose(file);
      errno = EFBIG;
      return fail(fault, RESULT_READ_FAILED, 0, 0);
    }
    bytes.insert(bytes.end(), piece, piece + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  errno = error;
  return failed ? fail(fault, RESULT_READ_FAILED, 0, 0) : RESULT_SUCCESS;
}

ResultCode open_flic_file(FlicFile& file, const char* path) {
  file = FlicFile{};
  const ResultCode read = read_file_bytes(path, file.bytes, file.fault);
  if (read < 0) return read;
  const ResultCode sniffed = sniff_flic(file.bytes.data(), file.bytes.size(), file.reader, &file.flic_offset);
  if (sniffed < 0) return fail(file.fault, sniffed, 0, 0);
  file.stored = decode_flic_header(file.reader.source.bytes);
  return RESULT_SUCCESS;
}

ResultCode next_frame(FlicFile& file, FrameRecord* record) {
  const ResultCode result = next_frame_record(file.reader.source, record);
  if (result < 0) return fail(file.fault, result, record->number, record->offset);
  return RESULT_SUCCESS;
}

std::string flic_fault_text(const FlicFault& fault) {
  std::string reason;
  if (fault.code == RESULT_OPEN_FAILED || fault.code == RESULT_READ_FAILED) {
    reason = std::strerror(fault.error_number);
  } else if (fault.code == RESULT_CUT_SHORT && fault.frame == 0) {
    reason = "the header is cut short by the end of the file";
  } else {
    reason = status_text(fault.code);
  }
  if (fault.frame == 0) return reason;
  return "frame " + std::to_string(fault.frame) + " at offset " + std::to_string(fault.offset) + ": " +
         reason;
}

ResultCode open_flic_decoder(FlicDecoder& decoder, const char* path) {
  const ResultCode result = open_flic_file(decoder.file, path);
  return result < 0 ? result : start_flic_decoder(decoder);
}

ResultCode start_flic_decoder(FlicDecoder& decoder) {
  decoder.pixels.clear();
  std::memset(decoder.palette, 0, sizeof decoder.palette);
  decoder.surface = DisplaySurface{};
  decoder.frames_decoded = 0;
  decoder.missing = 0;
  decoder.cut_body.clear();
  const int16_t width = decoder.file.reader.header.width;
  const int16_t height = decoder.file.reader.header.height;
  if (width <= 0 || height <= 0 || int64_t{width} * height > MEMORY_SURFACE_MAX_PIXELS) {
    return fail(decoder.file.fault, RESULT_NOT_FLIC, 0, 0);
  }
  decoder.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  decoder.surface = memory_surface(decoder.pixels.data(), width, height, decoder.palette);
  center_flic_on_surface(decoder.file.reader, decoder.surface);
  return RESULT_SUCCESS;
}

ResultCode decode_next_frame(FlicDecoder& decoder) {
  FrameRecord record{};
  const ResultCode result = next_frame(decoder.file, &record);
  if (result < 0) return result;
  decoder.missing = record.missing;
  ReadPosition body = record.body;
  if (record.missing > 0) {
    // The player reads the missing bytes as zeros. Zeros draw nothing once the packet they
    // complete is done (a count of 0 repeats or copies nothing, a line of no packets changes
    // nothing, a chunk size of 0 ends the chunks) but for a literal picture, which takes one byte
    // a pixel, and a colour packet of 256 entries; so zeros for a picture's pixels and a margin
    // for those packets decode to what the whole body would, however large it claims to be.
    const uint64_t body_bytes = frame_body_bytes(record.header);
    const uint64_t present = bytes_left(record.body);
    const uint64_t zeros = std::min<uint64_t>(body_bytes - present, decoder.pixels.size() + CUT_BODY_MARGIN);
    decoder.cut_body.assign(static_cast<size_t>(present + zeros), 0);
    if (present > 0) std::memcpy(decoder.cut_body.data(), position_address(record.body), present);
    body = read_position(decoder.cut_body.data(), static_cast<uint32_t>(decoder.cut_body.size()));
  }
  decode_frame_chunks(flic_placement(decoder.file.reader), record.header, body, decoder.surface);
  decoder.cut_body.clear();
  ++decoder.frames_decoded;
  return RESULT_SUCCESS;
}

void close_flic_decoder(FlicDecoder& decoder) {
  decoder.file = FlicFile{};
  decoder.pixels.clear();
  decoder.surface = DisplaySurface{};
}
