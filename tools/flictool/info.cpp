// flictool info: a flic's header, every frame record with its chunks, and totals.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "devices/file_reading.h"
#include "devices/huge_block.h"
#include "flic/chunk_types.h"
#include "flic/chunk_walk.h"
#include "flic/flic_header.h"
#include "flic/flic_locate.h"
#include "flic/flic_source.h"
#include "flic/frame_loader.h"
#include "flic/result_text.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"

namespace {

const char USAGE[] =
    "usage: flictool info [--] FILE\n"
    "\n"
    "Prints the flic header of FILE, then one line for each frame record (frames 1 to the\n"
    "header's count, then the ring frame when there is one): its offset from the start of the\n"
    "flic, its size and its chunks with their kinds and sizes; and at the end the totals: records,\n"
    "empty records, the largest record, and for each chunk kind how many chunks and frames use it.\n"
    "\n"
    "FILE is an FLI or FLC file, or a program image with a flic packed behind it. On a bad file\n"
    "a one-line message names the fault and the exit status is 1, after the lines for the\n"
    "records before it. Usage errors exit with 2.\n";

constexpr uint64_t TOOL_MEMORY_BYTES = 512ull * 1024 * 1024;

struct KindTotals {
  uint32_t chunks = 0;
  uint32_t frames = 0;
};

struct Totals {
  uint64_t file_end = 0;  // the file's length, counted from the flic's start
  uint32_t records = 0;
  uint32_t empty = 0;
  int64_t largest = 0;
  uint32_t largest_record = 0;
  uint64_t bytes = 0;
  std::map<uint16_t, KindTotals> kinds;
};

std::string kind_name(uint16_t type) {
  const char* name = chunk_type_name(type);
  return name != nullptr ? name : "type " + std::to_string(type);
}

void print_header(const char* path, uint32_t file_offset, const FlicHeader& raw, const FlicReader& reader) {
  const bool fli = raw.magic == FLI_MAGIC;
  std::printf("%s: %s (magic %04Xh) at file offset %u\n", path, fli ? "FLI" : "FLC", raw.magic, file_offset);
  std::printf("  size %u, frames %u, %dx%d, depth %u, flags %u\n", raw.size, raw.frames, raw.width,
              raw.height, raw.depth, raw.flags);
  if (fli) {
    std::printf("  speed %u jiffies = %u ms\n", raw.speed, reader.header.speed);
  } else {
    std::printf("  speed %u ms\n", raw.speed);
  }
  std::printf("  frame1_offset %u, frame2_offset %u%s\n", reader.header.frame1_offset,
              reader.header.frame2_offset, reader.header.frame2_offset == 0 ? " (not set)" : "");
}

// The chunks of one body, as "KIND size, KIND size"; counts them into the totals.
std::string describe_chunks(const FrameHeader& frame, const HugeBlock& block, uint32_t body_bytes,
                            Totals& totals) {
  std::string out;
  std::map<uint16_t, bool> seen;
  ChunkWalk walk = start_chunk_walk(read_position(block.data, body_bytes), frame.chunks);
  ChunkHeader header{};
  ReadPosition data{};
  while (next_chunk(walk, &header, &data)) {
    if (!out.empty()) out += ", ";
    out += kind_name(header.type) + " " + std::to_string(header.size);
    if (header.size > bytes_left(data) + CHUNK_HEADER_BYTES) out += " (past the frame)";
    totals.kinds[header.type].chunks++;
    if (!seen[header.type]) totals.kinds[header.type].frames++;
    seen[header.type] = true;
  }
  return out;
}

void count_record(const FrameHeader& frame, uint32_t number, Totals& totals) {
  totals.records++;
  if (frame.chunks == 0 || frame.size <= static_cast<int32_t>(FRAME_HEADER_BYTES)) totals.empty++;
  if (frame.size > totals.largest) {
    totals.largest = frame.size;
    totals.largest_record = number;
  }
}

// The player reads the missing tail of a record as zeros; for a tool that is a fault of the file.
constexpr ResultCode RECORD_CUT_SHORT = 1;

// Reads and prints one record; `label` is "frame" or "ring". The file position moves past it.
ResultCode show_record(const FlicReader& reader, const char* label, uint32_t number, uint32_t& offset,
                       Totals& totals) {
  FrameHeader frame{};
  HugeBlock block{};
  uint32_t body_bytes = 0;
  const ResultCode result = read_frame_record(reader, &frame, &block, &body_bytes);
  if (result < 0) return result;
  count_record(frame, number, totals);
  const std::string chunks = describe_chunks(frame, block, body_bytes, totals);
  free_huge(&block);
  const uint32_t consumed = FRAME_HEADER_BYTES + body_bytes;
  const bool cut_short = offset + uint64_t{consumed} > totals.file_end;
  std::printf("%-5s %6u  offset %9u  %8d bytes  %3u chunks%s%s%s\n", label, number, offset, frame.size,
              frame.chunks, chunks.empty() ? "" : ": ", chunks.c_str(),
              cut_short ? " (cut short by the end of the file)" : "");
  offset += consumed;
  totals.bytes += consumed;
  return cut_short ? RECORD_CUT_SHORT : RESULT_SUCCESS;
}

void show_ring_frame(const FlicReader& reader, uint32_t number, uint32_t& offset, Totals& totals) {
  if (dos_eof(reader.handle) != 0) {
    std::printf("no ring frame\n");
    return;
  }
  if (show_record(reader, "ring", number, offset, totals) < 0) {
    std::printf("after the last frame, at offset %u: not a frame record\n", offset);
  }
}

void print_totals(const Totals& totals) {
  std::printf("totals: %u records, %u empty, largest %lld bytes (record %u), %llu bytes of records\n",
              totals.records, totals.empty, static_cast<long long>(totals.largest), totals.largest_record,
              static_cast<unsigned long long>(totals.bytes));
  for (const auto& [type, kind] : totals.kinds) {
    std::printf("  %-10s (%2u): %u chunk%s in %u frame%s\n", kind_name(type).c_str(), type, kind.chunks,
                kind.chunks == 1 ? "" : "s", kind.frames, kind.frames == 1 ? "" : "s");
  }
}

FlicHeader raw_header(const char* path, uint32_t file_offset) {
  uint8_t bytes[FLIC_HEADER_BYTES] = {};
  int16_t handle = -1;
  if (open_read_only(&handle, path) == RESULT_SUCCESS) {
    dos_seek(handle, file_offset);
    read_bytes(handle, bytes, FLIC_HEADER_BYTES);
    dos_close(handle);
  }
  return decode_flic_header(bytes);
}

int run_info(const char* path) {
  const uint32_t file_offset = locate_flic(path);
  FlicReader reader{};
  ResultCode result = open_flic_source_at(&reader, path, file_offset);
  if (result < 0) {
    std::fprintf(stderr, "flictool info: %s: %s\n", path, result_text(result));
    return 1;
  }
  print_header(path, file_offset, raw_header(path, file_offset), reader);
  Totals totals;
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(path, error);
  totals.file_end = error || length < file_offset ? 0 : length - file_offset;
  uint32_t offset = reader.header.frame1_offset;
  for (uint32_t n = 1; n <= reader.header.frames; ++n) {
    const uint32_t at = offset;
    result = show_record(reader, "frame", n, offset, totals);
    if (result < 0 || result == RECORD_CUT_SHORT) {
      print_totals(totals);
      std::fprintf(stderr, "flictool info: %s: frame %u at offset %u: %s\n", path, n, at,
                   result < 0 ? result_text(result) : "cut short by the end of the file");
      close_flic_source(reader);
      return 1;
    }
  }
  show_ring_frame(reader, reader.header.frames + 1u, offset, totals);
  print_totals(totals);
  close_flic_source(reader);
  return 0;
}

}  // namespace

int flictool_info(int argc, char** argv) {
  CommandLine line{"flictool info", USAGE, {}};
  const int parsed = parse_command_line(line, argc, argv, {}, [](int, const char*) { return nullptr; });
  if (parsed >= 0) return parsed;
  if (line.operands.size() != 1) {
    return line.operands.empty() ? usage_error(line, "no FILE given")
                                 : usage_error(line, "one FILE only; '%s' is one too many", line.operands[1]);
  }
  MachineConfig config = default_machine_config();
  config.memory_bytes = TOOL_MEMORY_BYTES;
  Machine* machine = create_machine(config);
  Machine* previous = make_machine_current(machine);
  const int status = run_info(line.operands[0]);
  make_machine_current(previous);
  destroy_machine(machine);
  return status;
}
