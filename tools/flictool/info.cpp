// flictool info: a flic's header, every frame record with its chunks, and totals.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "flic/chunks.h"
#include "flic/flic_file.h"
#include "flic/frame_records.h"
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

struct KindTotals {
  uint32_t chunks = 0;
  uint32_t frames = 0;
};

struct Totals {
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
std::string describe_chunks(const FrameRecord& record, Totals& totals) {
  std::string out;
  std::map<uint16_t, bool> seen;
  ChunkWalk walk = start_chunk_walk(record.body, record.header.chunks);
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
  if (frame.chunks == 0 || frame_body_bytes(frame) == 0) totals.empty++;
  if (frame.size > totals.largest) {
    totals.largest = frame.size;
    totals.largest_record = number;
  }
}

// Prints the line of one record; `label` is "frame" or "ring". A record that the file cuts
// short is shown with the part that is there and gives RESULT_CUT_SHORT.
ResultCode show_record(FlicFile& file, const char* label, Totals& totals) {
  FrameRecord record{};
  const ResultCode result = next_frame(file, &record);
  if (result < 0 && result != RESULT_CUT_SHORT) return result;
  if (result == RESULT_CUT_SHORT && record.offset + FRAME_HEADER_BYTES > file.walk.length) return result;
  count_record(record.header, record.number, totals);
  const std::string chunks = describe_chunks(record, totals);
  const uint32_t consumed = FRAME_HEADER_BYTES + frame_body_bytes(record.header);
  std::printf("%-5s %6u  offset %9llu  %8d bytes  %3u chunks%s%s%s\n", label, record.number,
              static_cast<unsigned long long>(record.offset), record.header.size, record.header.chunks,
              chunks.empty() ? "" : ": ", chunks.c_str(),
              result == RESULT_CUT_SHORT ? " (cut short by the end of the file)" : "");
  totals.bytes += consumed;
  return result;
}

void show_ring_frame(FlicFile& file, Totals& totals) {
  if (frame_walk_at_end(file.walk)) {
    std::printf("no ring frame\n");
    return;
  }
  const ResultCode result = show_record(file, "ring", totals);
  if (result == RESULT_BAD_FRAME) {
    std::printf("after the last frame, at offset %llu: not a frame record\n",
                static_cast<unsigned long long>(file.fault.offset));
  } else if (result == RESULT_CUT_SHORT && file.fault.offset + FRAME_HEADER_BYTES > file.walk.length) {
    std::printf("after the last frame, at offset %llu: a frame header cut short by the end of the file\n",
                static_cast<unsigned long long>(file.fault.offset));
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

int run_info(const char* path) {
  FlicFile file{};
  if (open_flic_file(file, path) < 0) {
    std::fprintf(stderr, "flictool info: %s: %s\n", path, flic_fault_text(file.fault).c_str());
    return 1;
  }
  print_header(path, file.flic_offset, file.stored, file.reader);
  Totals totals;
  for (uint32_t n = 1; n <= file.reader.header.frames; ++n) {
    if (show_record(file, "frame", totals) < 0) {
      print_totals(totals);
      std::fprintf(stderr, "flictool info: %s: %s\n", path, flic_fault_text(file.fault).c_str());
      return 1;
    }
  }
  show_ring_frame(file, totals);
  print_totals(totals);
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
  return run_info(line.operands[0]);
}
