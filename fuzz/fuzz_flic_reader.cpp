// Any bytes as the FILE of `flictool info` and `flictool frames`: a bare flic or a program image
// with a flic behind it, read by the tools' reader without a virtual PC. The input is read twice,
// as info reads it (every frame record and the chunks in it, the ring frame too) and as frames
// decodes it (each frame onto the memory surface). Both must stop at the same record for the same
// reason, name it, and keep every palette component within 0..63.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flic/chunks.h"
#include "flic/flic_file.h"
#include "fuzz/memory_file.h"

namespace {

// The surface frames would decode onto is allocated and cleared for every input; past this many
// pixels that costs more than the decoding (the sanitizer maps and unmaps every block this
// large) and would slow the whole campaign down. The limit still lets the input pick 32767x4 or
// 4x32767, so both the widest and the tallest pictures are decoded; larger ones are only walked,
// and their surface is never made (a 143-byte flic of 2060x31738 took 0.35 s for it alone).
constexpr int64_t DECODED_PIXELS_MAX = 1 << 17;
// Frames decoded of one input; info's walk still reads them all. 16 KB hold some 700 frames of
// one BLACK chunk each, and on a 4x32767 picture each of them clears 32767 rows: the corpus
// filled with such inputs and the campaign ran at a sixth of its speed.
constexpr uint32_t DECODED_FRAMES_MAX = 16;

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_flic_reader: %s\n", what);
  std::abort();
}

// The file's bytes sit in a vector whose spare capacity the address sanitizer does not fence,
// so a record or chunk reaching past the end of the file is caught here.
void check_inside(const FlicFile& file, const ReadPosition& at, const char* what) {
  const uint8_t* begin = file.bytes.data();
  const uint8_t* end = begin + file.bytes.size();
  if (at.length == 0) return;
  if (at.base < begin || at.base > end || at.length > static_cast<size_t>(end - at.base)) fail(what);
  if (at.offset > at.length) fail(what);
}

// info's walk: records until the end of the file or the first fault, chunks inside each.
struct Walked {
  ResultCode result;
  uint32_t records;
  FlicFault fault;
  int64_t pixels;  // of the flic's picture, when its header could be read
};

Walked walk_as_info(const char* path) {
  FlicFile file;
  Walked walked{open_flic_file(file, path), 0, {}, 0};
  if (walked.result < 0) {
    walked.fault = file.fault;
    if (walked.fault.code != walked.result) fail("the fault does not carry the failure");
    return walked;
  }
  walked.pixels = int64_t{file.reader.header.width} * file.reader.header.height;
  if (file.flic_offset > file.bytes.size()) fail("a flic found past the end of the file");
  uint64_t last_offset = 0;
  while (!flic_file_at_end(file)) {
    FrameRecord record{};
    const ResultCode result = next_frame(file, &record);
    check_inside(file, record.body, "a frame body outside the file");
    if (result < 0) {
      if (file.fault.code != result || file.fault.frame != record.number) {
        fail("the fault does not name the record it is in");
      }
      if (file.fault.offset != record.offset) fail("the fault names another offset");
      walked.result = result;
      walked.fault = file.fault;
      return walked;
    }
    if (walked.records > 0 && record.offset <= last_offset) fail("records that do not move on");
    last_offset = record.offset;
    ++walked.records;
    if (record.number != walked.records) fail("records numbered out of turn");
    ChunkWalk chunks = start_chunk_walk(record.body, record.header.chunks);
    ChunkHeader header{};
    ReadPosition data{};
    uint32_t count = 0;
    while (next_chunk(chunks, &header, &data)) {
      if (++count > record.header.chunks) fail("more chunks than the frame says");
      check_inside(file, data, "chunk data outside the frame body");
      if (data.base != record.body.base || data.length > record.body.length) {
        fail("chunk data reaching past its frame body");
      }
    }
  }
  return walked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = memory_file(data, size);
  const Walked walked = walk_as_info(path.c_str());
  if (walked.result < 0 && flic_fault_text(walked.fault).empty()) fail("a fault without a reason");
  if (walked.result < 0 && walked.records > 0 && walked.fault.frame != walked.records + 1) {
    fail("a fault named at a record other than the one after the last good one");
  }

  if (walked.pixels > DECODED_PIXELS_MAX) return 0;
  FlicDecoder decoder;
  ResultCode result = open_flic_decoder(decoder, path.c_str());
  if (result >= 0 && int64_t{decoder.surface.width} * decoder.surface.height > DECODED_PIXELS_MAX) {
    fail("frames opened a larger picture than info read");
  }
  if (result >= 0 && walked.result < 0 && walked.records == 0 && walked.fault.frame == 0) {
    fail("frames opened a file that info could not");
  }
  uint32_t decoded = 0;
  bool cut = false;
  while (result >= 0 && !flic_file_at_end(decoder.file)) {
    if (decoded == DECODED_FRAMES_MAX) {
      cut = true;
      break;
    }
    result = decode_next_frame(decoder);
    if (result >= 0) ++decoded;
    for (uint8_t component : decoder.palette) {
      if (component > 63) fail("a palette component past 63");
    }
  }
  if (decoded != decoder.frames_decoded) fail("frames decoded miscounted");
  if (cut && walked.records < decoded) fail("frames decoded records that info could not read");
  if (decoder.surface.pixels != nullptr && !cut) {
    // Where the file was readable as a flic of a drawable size, both readers agree.
    if (decoded != walked.records) fail("frames and info read different numbers of records");
    if (result != walked.result) fail("frames and info stop for different reasons");
    if (result < 0 && (decoder.file.fault.frame != walked.fault.frame ||
                       decoder.file.fault.offset != walked.fault.offset)) {
      fail("frames and info name different records");
    }
  }
  close_flic_decoder(decoder);
  return 0;
}
