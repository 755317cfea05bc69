/*
 * Splits a flic into header, records and chunks, then applies the chunks in order to a picture and
 * palette held in memory. parse_flic checks the sizes and notes where each chunk's data lies;
 * apply_record wraps that span in a bounded Reader, and apply_chunk picks the decoder by type. Bad
 * reads and writes set sticky flags in Reader and Painter, which apply_chunk turns into a reason
 * once the decoder is done. One ModelScreen carries over from record to record, because delta
 * chunks touch only part of it, so records must be applied in file order.
 */
#include "tests/encoder/model_player.h"

namespace {

// Little-endian and unchecked: callers first make sure that at + 1 lies inside the vector.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(u16(b, at)) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}

// Reads confined to one chunk's data.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  size_t end;
  bool failed = false;

  // Past the end it yields 0 and sets failed without moving on, so decoders can read freely and
  // test the flag once per loop.
  uint8_t byte() {
    if (at >= end) {
      failed = true;
      return 0;
    }
    return bytes[at++];
  }
  uint16_t word() {
    // The low byte is read in a statement of its own, because C++ does not fix the order of two
    // calls within one expression.
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | (byte() << 8));
  }
};

struct Painter {
  ModelScreen& screen;
  bool failed = false;

  void put(int x, int y, uint8_t value) {
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
      failed = true;
      return;
    }
    screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) +
                  static_cast<size_t>(x)] = value;
  }
};

// Type 4 passes shift 2, which brings 8-bit values down to the DAC's six bits (255 becomes 63);
// type 11 passes 0 and stores them as they are.
void colors(Reader& r, ModelScreen& s, int shift) {
  int packets = r.word();
  int entry = 0;
  for (int p = 0; p < packets && !r.failed; ++p) {
    // The skip counts from the entry after the previous packet, not from entry 0.
    entry += r.byte();
    int count = r.byte();
    if (count == 0) count = 256;
    for (int i = 0; i < count * 3; ++i) {
      // Entries past 255 wrap to the start: entry 255 with a count of 2 fills entries 255 and 0.
      s.palette[static_cast<size_t>(((entry * 3 + i) % 768))] = static_cast<uint8_t>(r.byte() >> shift);
    }
    entry += count;
  }
}

bool byte_run(Reader& r, Painter& p, std::string& why) {
  for (int y = 0; y < p.screen.height && !r.failed; ++y) {
    // The line's packet count is read and ignored; the line ends when its pixels reach the width.
    r.byte();
    int x = 0;
    while (x < p.screen.width && !r.failed) {
      // Here a positive count repeats one byte and a negative one copies bytes, the reverse of the
      // signs in both delta decoders.
      int c = static_cast<int8_t>(r.byte());
      if (c == 0) {
        why = "BYTE_RUN count 0";
        return false;
      }
      if (c > 0) {
        uint8_t v = r.byte();
        for (int i = 0; i < c; ++i) p.put(x + i, y, v);
        x += c;
      } else {
        for (int i = 0; i < -c; ++i) p.put(x + i, y, r.byte());
        x -= c;
      }
    }
    if (x != p.screen.width) {
      why = "BYTE_RUN line overshoots";
      return false;
    }
  }
  return true;
}

void delta_fli(Reader& r, Painter& p) {
  int y = r.word();
  int lines = static_cast<int16_t>(r.word());
  for (int l = 0; l < lines && !r.failed; ++l, ++y) {
    int packets = r.byte();
    int x = 0;
    for (int k = 0; k < packets && !r.failed; ++k) {
      x += r.byte();
      int s = static_cast<int8_t>(r.byte());
      // A count of 0 paints nothing but keeps the skip, so gaps wider than 255 pixels can be
      // crossed with several packets.
      if (s >= 0) {
        for (int i = 0; i < s; ++i) p.put(x + i, y, r.byte());
        x += s;
      } else {
        uint8_t v = r.byte();
        for (int i = 0; i < -s; ++i) p.put(x + i, y, v);
        x -= s;
      }
    }
  }
}

// Counts are in pairs of pixels: 3 copies six bytes, while -3 reads one pair and paints it three
// times, moving x on by 6.
void flc_packets(Reader& r, Painter& p, int y, int packets) {
  int x = 0;
  for (int k = 0; k < packets && !r.failed; ++k) {
    x += r.byte();
    int c = static_cast<int8_t>(r.byte());
    if (c >= 0) {
      for (int i = 0; i < 2 * c; ++i) p.put(x + i, y, r.byte());
      x += 2 * c;
    } else {
      uint8_t lo = r.byte();
      uint8_t hi = r.byte();
      for (int i = 0; i < -c; ++i) {
        p.put(x + 2 * i, y, lo);
        p.put(x + 2 * i + 1, y, hi);
      }
      x -= 2 * c;
    }
  }
}

void delta_flc(Reader& r, Painter& p) {
  // Counts only lines that carry packets; the skip opcodes below do not use it up.
  int lines = static_cast<int16_t>(r.word());
  int y = 0;
  for (int l = 0; l < lines && !r.failed; ++l, ++y) {
    uint16_t op = r.word();
    while ((op & 0xC000) == 0xC000 && !r.failed) {
      // With both top bits set the word is negative as int16, so subtracting moves down: 0xFFFD is
      // -3 and skips three lines.
      y -= static_cast<int16_t>(op);
      op = r.word();
    }
    // This opcode carries the last column's pixel in its low byte, and the packet count follows in
    // the next word.
    if ((op & 0xC000) == 0x8000) {
      p.put(p.screen.width - 1, y, static_cast<uint8_t>(op));
      op = r.word();
    }
    flc_packets(r, p, y, op);
  }
}

bool apply_chunk(Reader& r, uint16_t type, ModelScreen& s, std::string& why) {
  Painter p{s};
  switch (type) {
    case 4: colors(r, s, 2); break;
    case 11: colors(r, s, 0); break;
    case 7: delta_flc(r, p); break;
    case 12: delta_fli(r, p); break;
    case 13:
      for (uint8_t& v : s.pixels) v = 0;
      break;
    case 15:
      if (!byte_run(r, p, why)) return false;
      break;
    case 16:
      for (uint8_t& v : s.pixels) v = r.byte();
      break;
    default: why = "unexpected chunk type " + std::to_string(type); return false;
  }
  if (r.failed) why = "chunk " + std::to_string(type) + " reads past its data";
  if (p.failed) why = "chunk " + std::to_string(type) + " draws outside the flic";
  // Even one unread byte fails the chunk, so a type 13 chunk, which reads nothing, must have no
  // data.
  if (!r.failed && !p.failed && r.at != r.end) {
    why = "chunk " + std::to_string(type) + " leaves " + std::to_string(r.end - r.at) + " bytes";
    return false;
  }
  return !r.failed && !p.failed;
}

bool parse_record(const std::vector<uint8_t>& bytes, size_t at, ParsedRecord& record,
                  std::string& why) {
  if (at + 16 > bytes.size()) {
    why = "record header cut off";
    return false;
  }
  record.at = at;
  record.size = u32(bytes, at);
  record.magic = u16(bytes, at + 4);
  record.chunks = u16(bytes, at + 6);
  // A size under 16 is refused, so the offset after a record is always beyond its header.
  if (record.magic != 0xF1FA || record.size < 16 || at + record.size > bytes.size()) {
    why = "bad record at " + std::to_string(at);
    return false;
  }
  size_t c = at + 16;
  for (int i = 0; i < record.chunks; ++i) {
    // The first test must come first: it makes sure the chunk's six header bytes are there before
    // u32 reads its size.
    if (c + 6 > at + record.size || u32(bytes, c) < 6 || c + u32(bytes, c) > at + record.size) {
      why = "chunk does not fit its record at " + std::to_string(at);
      return false;
    }
    record.chunk_list.push_back({u32(bytes, c), u16(bytes, c + 4), c + 6});
    c += u32(bytes, c);
  }
  if (c != at + record.size) {
    why = "record holds bytes beyond its chunks at " + std::to_string(at);
    return false;
  }
  return true;
}

}  // namespace

bool parse_flic(const std::vector<uint8_t>& bytes, ParsedFlic& flic, std::string& why) {
  flic = ParsedFlic{};
  if (bytes.size() < 128) {
    why = "shorter than a header";
    return false;
  }
  flic.size = u32(bytes, 0);
  flic.magic = u16(bytes, 4);
  flic.frames = u16(bytes, 6);
  flic.width = static_cast<int16_t>(u16(bytes, 8));
  flic.height = static_cast<int16_t>(u16(bytes, 10));
  flic.depth = u16(bytes, 12);
  flic.flags = u16(bytes, 14);
  flic.speed = u32(bytes, 16);
  flic.frame1_offset = u32(bytes, 80);
  flic.frame2_offset = u32(bytes, 84);
  size_t at = 128;
  // Runs once more than the frame count for the ring frame: a header that says 2 needs three
  // records.
  for (int i = 0; i <= flic.frames; ++i) {
    ParsedRecord record;
    if (!parse_record(bytes, at, record, why)) return false;
    at += record.size;
    flic.records.push_back(record);
  }
  if (at != bytes.size()) {
    why = "bytes after the ring frame";
    return false;
  }
  return true;
}

ModelScreen blank_screen(int width, int height) {
  ModelScreen s;
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  s.palette.assign(768, 0);
  return s;
}

bool apply_record(const std::vector<uint8_t>& bytes, const ParsedRecord& record, ModelScreen& screen,
                  std::string& why) {
  for (const ParsedChunk& c : record.chunk_list) {
    // The chunk size includes its six header bytes; parse_record has refused anything smaller, so
    // the subtraction cannot wrap.
    Reader r{bytes, c.data_at, c.data_at + c.size - 6};
    if (!apply_chunk(r, c.type, screen, why)) return false;
  }
  return true;
}

// If a record fails, screens keeps the states before it; if parsing fails, screens is left as it
// was.
bool play_all(const std::vector<uint8_t>& bytes, std::vector<ModelScreen>& screens,
              std::string& why) {
  ParsedFlic flic;
  if (!parse_flic(bytes, flic, why)) return false;
  ModelScreen screen = blank_screen(flic.width, flic.height);
  screens.clear();
  for (const ParsedRecord& record : flic.records) {
    if (!apply_record(bytes, record, screen, why)) return false;
    screens.push_back(screen);
  }
  return true;
}
