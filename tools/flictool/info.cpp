// flictool info: a flic's header, its timing, every frame record with its chunks, and totals; as
// lines for people or as one JSON document for scripts.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "flic/chunks.h"
#include "flic/flic_file.h"
#include "flic/frame_records.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"

namespace {

// Collects what is to be said about a flic in one FlicInfo, then prints it as text or as JSON, so
// both forms draw on the same data. The argument check leads to run_info, where read_info opens
// the file and takes its records in file order; each record has its chunks listed and counted
// before it is stored. Printing starts only once reading has ended, so the records found before a
// fault are still shown. The printers do not change the FlicInfo, and its failed flag decides the
// exit status at the end.
const char USAGE[] =
    "usage: flictool info [--json] [--] FILE\n"
    "\n"
    "Prints the flic header of FILE and its timing (the frame rate and how long the frames last,\n"
    "as the player times them), then one line for each frame record (frames 1 to the header's\n"
    "count, then the ring frame when there is one): its offset from the start of the flic, its\n"
    "size and its chunks with their kinds and sizes; and at the end the totals: records, empty\n"
    "records, the largest record, and for each chunk kind how many chunks and frames use it.\n"
    "A record that the end of the file cuts short is marked with the bytes it lacks, which the\n"
    "player reads as zeros.\n"
    "\n"
    "  --json   the same as one JSON document on standard output, for scripts (its fields are\n"
    "           described in flictool's README and stay as they are within version 1)\n"
    "\n"
    "FILE is an FLI or FLC file, or a program image with a flic packed behind it. On a bad file\n"
    "a one-line message names the fault and the exit status is 1, after the lines for the\n"
    "records before it (with --json, a document whose \"fault\" says what went wrong). Usage\n"
    "errors exit with 2.\n";

// The shape of the JSON document; a change that could break a script makes it 2.
constexpr int JSON_VERSION = 1;

// One chunk as its header describes it. At most one of the two flags is set: reaching past the
// record is tested first and rules out cut_short.
struct ChunkEntry {
  uint16_t type;
  uint32_t size;
  bool past_frame;  // its size reaches beyond its frame record
  bool cut_short;   // it lies in its record, but the file ends inside it
};

struct RecordEntry {
  bool ring;
  uint32_t number;
  uint64_t offset;
  // As stored in the record, so its size and chunk count are what the record claims, even when the
  // file ends before that.
  FrameHeader header;
  uint64_t missing;
  std::vector<ChunkEntry> chunks;
};

struct KindTotals {
  uint32_t chunks = 0;
  // Records holding at least one chunk of the kind; the ring record counts here too.
  uint32_t frames = 0;
};

struct Totals {
  uint32_t records = 0;
  uint32_t empty = 0;
  int64_t largest = 0;
  // Stays 0 when no record has a size above 0.
  uint32_t largest_record = 0;
  uint64_t bytes = 0;
  // Ordered by type number, which is also the order in which both printers list the kinds.
  std::map<uint16_t, KindTotals> kinds;
};

// Everything info says about one file.
struct FlicInfo {
  std::string path;
  uint32_t flic_offset = 0;
  FlicHeader stored{};  // as the file has it
  FlicHeader opened{};  // as the player takes it (an FLI's speed in milliseconds)
  std::vector<RecordEntry> records;
  // Set once all the header's frames were read; while false, nothing may be said about a ring
  // frame, because reading stopped before its place.
  bool ring_looked_for = false;
  std::string after_frames;  // what lies behind the last frame when it is no ring frame
  // Has a meaning only when after_frames is not empty.
  uint64_t after_frames_offset = 0;
  Totals totals;
  // A failed open or a bad frame sets this; unreadable data behind the last frame does not, so
  // such a file still ends with status 0.
  bool failed = false;
  FlicFault fault{};
};

std::string kind_name(uint16_t type) {
  const char* name = chunk_type_name(type);
  return name != nullptr ? name : "type " + std::to_string(type);
}

// The chunks of a record's body as far as the file holds it.
std::vector<ChunkEntry> list_chunks(const FrameRecord& record) {
  std::vector<ChunkEntry> out;
  // The length the record claims, while record.body.length is what can be read of it; the two
  // tests below compare against one each.
  const uint64_t body = frame_body_bytes(record.header);
  ChunkWalk walk = start_chunk_walk(record.body, record.header.chunks);
  ChunkHeader header{};
  ReadPosition data{};
  while (next_chunk(walk, &header, &data)) {
    // The walk hands back the position just behind the chunk's header, and a chunk's size counts
    // from the header's first byte, so step back to it.
    const uint64_t start = data.offset - CHUNK_HEADER_BYTES;
    // With a body of 100 bytes and a chunk starting at 80, a size of 30 exceeds the 20 left and is
    // past the frame. If the file holds only 90 of the 100, a size of 15 fits the record but
    // exceeds the 10 readable bytes, so it is cut short. The subtractions are unsigned and rely on
    // start lying inside the body.
    const bool past_frame = header.size > body - start;
    const bool cut_short = !past_frame && header.size > record.body.length - start;
    out.push_back({header.type, header.size, past_frame, cut_short});
  }
  return out;
}

// Adds one record, ring or not, to the running totals; it needs the entry's chunk list already
// filled.
void count_record(const RecordEntry& entry, Totals& totals) {
  totals.records++;
  if (entry.header.chunks == 0 || frame_body_bytes(entry.header) == 0) totals.empty++;
  // Strictly greater, so among records of equal size the first one is named.
  if (entry.header.size > totals.largest) {
    totals.largest = entry.header.size;
    totals.largest_record = entry.number;
  }
  // Counts the claimed body, including bytes that a cut-short file lacks.
  totals.bytes += FRAME_HEADER_BYTES + uint64_t{frame_body_bytes(entry.header)};
  // Lets a kind count once per record however often it occurs: chunks of types 7, 7 and 4 add two
  // chunks but one frame to type 7, and one of each to type 4.
  std::map<uint16_t, bool> seen;
  for (const ChunkEntry& chunk : entry.chunks) {
    totals.kinds[chunk.type].chunks++;
    if (!seen[chunk.type]) totals.kinds[chunk.type].frames++;
    seen[chunk.type] = true;
  }
}

// Takes the next record in the file; the ring argument only labels the entry, so the caller must
// ask in file order. On false nothing was added to info, and the reason is in file.fault.
bool take_record(FlicFile& file, bool ring, FlicInfo& info) {
  FrameRecord record{};
  if (next_frame(file, &record) < 0) return false;
  RecordEntry entry{ring, record.number, record.offset, record.header, record.missing, list_chunks(record)};
  count_record(entry, info.totals);
  // Must come after count_record, since the move takes the chunk list out of the entry.
  info.records.push_back(std::move(entry));
  return true;
}

// Reads the file into `info`; false when it cannot be opened at all.
bool read_info(const char* path, FlicInfo& info) {
  info.path = path;
  FlicFile file{};
  if (open_flic_file(file, path) < 0) {
    info.failed = true;
    info.fault = file.fault;
    return false;
  }
  info.flic_offset = file.flic_offset;
  info.stored = file.stored;
  info.opened = file.reader.header;
  for (uint32_t n = 1; n <= file.reader.header.frames; ++n) {
    // A bad frame still returns true: the file did open, and the records before the fault are to
    // be printed along with it.
    if (!take_record(file, false, info)) {
      info.failed = true;
      info.fault = file.fault;
      return true;
    }
  }
  info.ring_looked_for = true;
  // The end test comes first, so a file that stops right after its frames is never asked for
  // another record and leaves after_frames empty, meaning simply no ring frame.
  if (flic_file_at_end(file) || take_record(file, true, info)) return true;
  // What follows the frames is no ring frame; the frames themselves are whole.
  info.after_frames_offset = file.fault.offset;
  info.after_frames = file.fault.code == RESULT_BAD_FRAME ? "not a frame record"
                                                          : "a frame header cut short by the end of the file";
  return true;
}

// The interval the player waits after each frame, in ms; 0 for none.
uint32_t interval_ms(const FlicInfo& info) { return info.opened.speed; }

// Uses the header's frame count, so the ring record adds no time. The count is widened before the
// multiplication to keep a long duration from wrapping; 100 frames at 70 ms give 7000.
uint64_t duration_ms(const FlicInfo& info) { return uint64_t{info.stored.frames} * interval_ms(info); }

std::string plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Text ----------------------------------------------------------------------------------------

void print_header(const FlicInfo& info) {
  const FlicHeader& raw = info.stored;
  const bool fli = raw.magic == FLI_MAGIC;
  std::printf("%s: %s (magic %04Xh) at file offset %u\n", shown_name(info.path).c_str(), fli ? "FLI" : "FLC", raw.magic,
              info.flic_offset);
  std::printf("  size %u, frames %u, %dx%d, depth %u, flags %u\n", raw.size, raw.frames, raw.width,
              raw.height, raw.depth, raw.flags);
  if (fli) {
    // The stored speed of an FLI is in jiffies, so the milliseconds come from the opened header,
    // which the rate below also uses.
    std::printf("  speed %u jiffies = %u ms\n", raw.speed, info.opened.speed);
  } else {
    std::printf("  speed %u ms\n", raw.speed);
  }
  // Kept apart because the rate divides by the interval. At 70 ms and 100 frames the other branch
  // prints 14.29 fps and 7.000 s.
  if (interval_ms(info) == 0) {
    std::printf("  rate: no wait between frames (speed 0)\n");
  } else {
    std::printf("  rate %.4g fps, duration %.3f s (%s of %u ms)\n", 1000.0 / interval_ms(info),
                static_cast<double>(duration_ms(info)) / 1000.0, plural(raw.frames, "frame", "frames").c_str(),
                interval_ms(info));
  }
  std::printf("  frame1_offset %u, frame2_offset %u%s\n", info.opened.frame1_offset, info.opened.frame2_offset,
              info.opened.frame2_offset == 0 ? " (not set)" : "");
}

void print_record(const RecordEntry& entry) {
  std::string chunks;
  for (const ChunkEntry& chunk : entry.chunks) {
    if (!chunks.empty()) chunks += ", ";
    chunks += kind_name(chunk.type) + " " + std::to_string(chunk.size);
    if (chunk.past_frame) chunks += " (past the frame)";
    if (chunk.cut_short) chunks += " (the file ends in it)";
  }
  std::string cut;
  if (entry.missing > 0) {
    cut = " (cut short by the end of the file: " + plural(entry.missing, "byte", "bytes") +
          " missing, read as zeros)";
  }
  // The chunk count is the header's own, while the list holds what the walk found, so the two need
  // not agree.
  std::printf("%-5s %6u  offset %9llu  %8d bytes  %3u chunks%s%s%s\n", entry.ring ? "ring" : "frame", entry.number,
              static_cast<unsigned long long>(entry.offset), entry.header.size, entry.header.chunks,
              chunks.empty() ? "" : ": ", chunks.c_str(), cut.c_str());
}

void print_totals(const Totals& totals) {
  std::printf("totals: %s, %u empty, largest %lld bytes (record %u), %llu bytes of records\n",
              plural(totals.records, "record", "records").c_str(), totals.empty,
              static_cast<long long>(totals.largest), totals.largest_record,
              static_cast<unsigned long long>(totals.bytes));
  for (const auto& [type, kind] : totals.kinds) {
    std::printf("  %-10s (%2u): %u chunk%s in %u frame%s\n", kind_name(type).c_str(), type, kind.chunks,
                kind.chunks == 1 ? "" : "s", kind.frames, kind.frames == 1 ? "" : "s");
  }
}

void print_text(const FlicInfo& info) {
  print_header(info);
  bool ring_seen = false;
  for (const RecordEntry& entry : info.records) {
    print_record(entry);
    ring_seen = ring_seen || entry.ring;
  }
  // Silent when a bad frame ended the reading early, since then nobody looked for a ring frame.
  if (info.ring_looked_for && !ring_seen) {
    if (info.after_frames.empty()) {
      std::printf("no ring frame\n");
    } else {
      std::printf("after the last frame, at offset %llu: %s\n",
                  static_cast<unsigned long long>(info.after_frames_offset), info.after_frames.c_str());
    }
  }
  print_totals(info.totals);
}

// JSON ----------------------------------------------------------------------------------------

// A JSON string. Bytes that are not UTF-8 (a file name may hold any) become U+FFFD.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // The length a lead byte announces, and the smallest code point of that length.
      const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      // The length test keeps a sequence cut off by the end of the text from being read beyond it.
      bool valid = length != 0 && i + length <= n;
      // Starts with the lead byte's payload bits; each following byte adds six more. C3 A9 gives
      // 3, then 3 * 64 + 29h = E9h.
      uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
      for (size_t k = 1; valid && k < length; ++k) {
        valid = (s[i + k] & 0xC0) == 0x80;
        code = (code << 6) | (s[i + k] & 0x3Fu);
      }
      // Rejects three- and four-byte forms of code points that fit in fewer bytes, such as E0 80
      // 80, and the surrogates D800 to DFFF. Two-byte forms need no test, as the lead bytes C0 and
      // C1 already got length 0.
      valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
              !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
      if (valid) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\xEF\xBF\xBD";
        // Skips only the one bad byte, so what follows is judged afresh: C3 41 becomes U+FFFD and
        // then A.
        ++i;
      }
    }
  }
  return out + "\"";
}

std::string json_bool(bool value) { return value ? "true" : "false"; }

// Unlike kind_name, an unnamed type gives a bare null here, and a script can go by the number in
// the type field beside it.
std::string json_chunk_name(uint16_t type) {
  const char* name = chunk_type_name(type);
  return name != nullptr ? json_string(name) : "null";
}

// Builds the whole document in memory and writes it in one go. Field names and their meaning are a
// contract with scripts, tied to JSON_VERSION.
void print_json(const FlicInfo& info) {
  const FlicHeader& raw = info.stored;
  std::string out = "{\n";
  out += "  \"version\": " + std::to_string(JSON_VERSION) + ",\n";
  out += "  \"file\": " + json_string(info.path) + ",\n";
  out += "  \"flic_offset\": " + std::to_string(info.flic_offset) + ",\n";
  out += "  \"header\": {\"kind\": " + json_string(raw.magic == FLI_MAGIC ? "FLI" : "FLC") +
         ", \"magic\": " + std::to_string(raw.magic) + ", \"size\": " + std::to_string(raw.size) +
         ", \"frames\": " + std::to_string(raw.frames) + ", \"width\": " + std::to_string(raw.width) +
         ", \"height\": " + std::to_string(raw.height) + ", \"depth\": " + std::to_string(raw.depth) +
         ", \"flags\": " + std::to_string(raw.flags) + ", \"speed\": " + std::to_string(raw.speed) +
         ", \"speed_unit\": " + json_string(raw.magic == FLI_MAGIC ? "jiffy" : "ms") +
         ", \"frame1_offset\": " + std::to_string(info.opened.frame1_offset) +
         ", \"frame2_offset\": " + std::to_string(info.opened.frame2_offset) + "},\n";
  // Remains the JSON null, without quotes, when there is no wait between frames; 70 ms gives
  // 14.2857.
  char fps[32] = "null";
  if (interval_ms(info) != 0) std::snprintf(fps, sizeof fps, "%.6g", 1000.0 / interval_ms(info));
  out += "  \"timing\": {\"interval_ms\": " + std::to_string(interval_ms(info)) + ", \"fps\": " + fps +
         ", \"duration_ms\": " + std::to_string(duration_ms(info)) + "},\n";
  out += "  \"records\": [";
  for (size_t i = 0; i < info.records.size(); ++i) {
    const RecordEntry& entry = info.records[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"kind\": " + json_string(entry.ring ? "ring" : "frame") +
           ", \"number\": " + std::to_string(entry.number) + ", \"offset\": " + std::to_string(entry.offset) +
           ", \"size\": " + std::to_string(entry.header.size) +
           ", \"chunk_count\": " + std::to_string(entry.header.chunks) +
           ", \"missing_bytes\": " + std::to_string(entry.missing) + ", \"chunks\": [";
    for (size_t k = 0; k < entry.chunks.size(); ++k) {
      const ChunkEntry& chunk = entry.chunks[k];
      out += k == 0 ? "" : ", ";
      out += "{\"type\": " + std::to_string(chunk.type) + ", \"name\": " + json_chunk_name(chunk.type) +
             ", \"size\": " + std::to_string(chunk.size) + ", \"past_frame\": " + json_bool(chunk.past_frame) +
             ", \"cut_short\": " + json_bool(chunk.cut_short) + "}";
    }
    out += "]}";
  }
  // The line break belongs only after entries, so an empty list closes as [] on one line.
  out += info.records.empty() ? "],\n" : "\n  ],\n";
  if (info.after_frames.empty()) {
    out += "  \"after_frames\": null,\n";
  } else {
    out += "  \"after_frames\": {\"offset\": " + std::to_string(info.after_frames_offset) +
           ", \"what\": " + json_string(info.after_frames) + "},\n";
  }
  const Totals& totals = info.totals;
  out += "  \"totals\": {\"records\": " + std::to_string(totals.records) +
         ", \"empty\": " + std::to_string(totals.empty) + ", \"largest\": " + std::to_string(totals.largest) +
         ", \"largest_record\": " + std::to_string(totals.largest_record) +
         ", \"bytes\": " + std::to_string(totals.bytes) + ", \"kinds\": [";
  // A map has no index to test, so this flag keeps the comma away from the first kind.
  bool first = true;
  for (const auto& [type, kind] : totals.kinds) {
    out += first ? "" : ", ";
    first = false;
    out += "{\"type\": " + std::to_string(type) + ", \"name\": " + json_chunk_name(type) +
           ", \"chunks\": " + std::to_string(kind.chunks) + ", \"frames\": " + std::to_string(kind.frames) + "}";
  }
  out += "]},\n";
  // The records above are those read before the fault, so a document can hold both records and a
  // fault.
  if (info.failed) {
    out += "  \"fault\": {\"frame\": " + std::to_string(info.fault.frame) +
           ", \"offset\": " + std::to_string(info.fault.offset) +
           ", \"text\": " + json_string(flic_fault_text(info.fault)) + "}\n";
  } else {
    out += "  \"fault\": null\n";
  }
  out += "}\n";
  std::fputs(out.c_str(), stdout);
}

int run_info(const char* path, bool json) {
  FlicInfo info;
  const bool opened = read_info(path, info);
  // A file that could not be opened has no header or records to show and gets only the line on
  // standard error.
  if (opened) {
    if (json) {
      print_json(info);
    } else {
      print_text(info);
    }
  }
  if (info.failed) {
    std::fprintf(stderr, "flictool info: %s: %s\n", shown_name(path).c_str(), flic_fault_text(info.fault).c_str());
    return 1;
  }
  return 0;
}

enum InfoOption { JSON };

}  // namespace

int flictool_info(int argc, char** argv) {
  CommandLine line{"flictool info", USAGE, {}};
  bool json = false;
  const int parsed = parse_command_line(line, argc, argv, {{"json", 0, nullptr, JSON}}, [&](int id, const char*) {
    if (id == JSON) json = true;
    // The cast makes the lambda return const char*, not the type of nullptr itself.
    return static_cast<const char*>(nullptr);
  });
  // Zero or more is an exit status to end with at once; a negative value means the arguments can
  // be used.
  if (parsed >= 0) return parsed;
  if (line.operands.size() != 1) {
    return line.operands.empty() ? usage_error(line, "no FILE given")
                                 : usage_error(line, "one FILE only; '%s' is one too many", line.operands[1]);
  }
  return run_info(line.operands[0], json);
}
