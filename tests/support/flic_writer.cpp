/*
 * Builds FLI and FLC animations in memory for tests, from the inside out. The put functions append
 * little-endian values to a buffer; the encoders use them to make chunk data, which is wrapped in
 * chunks, then in frame records, and joined behind a 128-byte header. The plain wrappers work out
 * sizes and counts themselves, while the sized and raw ones write what they are given, so a test
 * can also make records that contradict their contents.
 */
#include "tests/support/flic_writer.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

// Keeps only the low byte, which lets the wider writers pass shifted values without masking: 1234h
// goes out as 34h 12h.
void put_u8(Bytes& out, unsigned value) { out.push_back(static_cast<uint8_t>(value & 0xFF)); }

void put_u16(Bytes& out, unsigned value) {
  put_u8(out, value);
  put_u8(out, value >> 8);
}

void put_u32(Bytes& out, uint32_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}

// `bytes` must not be `out` itself, since a vector cannot insert a range of its own.
void put_bytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

Bytes concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) put_bytes(out, part);
  return out;
}

Bytes flic_header(const FlicHeaderFields& fields) {
  Bytes out;
  put_u32(out, fields.size);
  put_u16(out, fields.magic);
  put_u16(out, fields.frames);
  put_u16(out, static_cast<uint16_t>(fields.width));
  put_u16(out, static_cast<uint16_t>(fields.height));
  put_u16(out, fields.depth);
  put_u16(out, 0);  // flags
  put_u32(out, fields.speed);
  // The fields so far fill 20 bytes. Zeros take the header up to offset 80, where the two frame
  // offsets belong, and then to its full 128.
  out.resize(80, 0);
  put_u32(out, fields.frame1_offset);
  put_u32(out, fields.frame2_offset);
  out.resize(128, 0);
  return out;
}

Bytes chunk_sized(uint32_t size, uint16_t type, const Bytes& data) {
  Bytes out;
  put_u32(out, size);
  put_u16(out, type);
  put_bytes(out, data);
  return out;
}

Bytes chunk(uint16_t type, const Bytes& data) {
  // The size counts its own four bytes and the two of the type: 10 bytes of data make a chunk of
  // 16.
  return chunk_sized(static_cast<uint32_t>(data.size() + 6), type, data);
}

Bytes frame_record_raw(int32_t size, uint16_t magic, uint16_t chunks, const Bytes& body) {
  Bytes out;
  put_u32(out, static_cast<uint32_t>(size));
  put_u16(out, magic);
  put_u16(out, chunks);
  // The fields take 8 bytes; zeros fill the rest of the 16-byte frame header.
  out.resize(16, 0);
  put_bytes(out, body);
  return out;
}

Bytes frame_record(const std::vector<Bytes>& chunks) {
  const Bytes body = concat(chunks);
  return frame_record_raw(static_cast<int32_t>(body.size() + 16), 0xF1FA,
                          static_cast<uint16_t>(chunks.size()), body);
}

Bytes empty_frame() { return frame_record({}); }

Bytes flic_file(FlicHeaderFields fields, const std::vector<Bytes>& frames) {
  // Zero in `frame1_offset` or `size` means "fill it in", the offset only for the FLC magic.
  // `fields` is a copy, so the caller's stays as it was. To get a real zero into the file, call
  // flic_header directly.
  if (fields.magic == 0xAF12 && fields.frame1_offset == 0) fields.frame1_offset = 128;
  const Bytes records = concat(frames);
  if (fields.size == 0) fields.size = static_cast<uint32_t>(128 + records.size());
  return concat({flic_header(fields), records});
}

Bytes color_data(const std::vector<ColorPacket>& packets) {
  Bytes out;
  put_u16(out, static_cast<unsigned>(packets.size()));
  for (const ColorPacket& packet : packets) {
    put_u8(out, packet.skip);
    put_u8(out, packet.count);
    put_bytes(out, packet.triples);
  }
  return out;
}

// A count of 0 stands for 256 colours, which a byte cannot hold, so `rgb` should have 768 bytes.
Bytes full_palette_data(const Bytes& rgb) { return color_data({{0, 0, rgb}}); }

// Stops at 127, the largest positive value of the signed count byte.
static int run_length(const uint8_t* row, int x, int width) {
  int n = 1;
  while (x + n < width && n < 127 && row[x + n] == row[x]) ++n;
  return n;
}

static void put_byte_run_row(Bytes& out, const uint8_t* row, int width) {
  put_u8(out, 0);  // leading byte
  int x = 0;
  while (x < width) {
    const int run = run_length(row, x, width);
    // A positive count repeats one byte and a negative one copies that many. The row 5 5 5 5 7 8
    // becomes 04h 05h, then FEh 07h 08h. Runs of one or two join the literals.
    if (run >= 3) {
      put_u8(out, static_cast<unsigned>(run));
      put_u8(out, row[x]);
      x += run;
      continue;
    }
    // The run at `x` is shorter than 3 here, so at least one byte is taken and the outer loop
    // moves on. At most 128 are, as -128 still fits the count byte.
    int literal = 0;
    while (x + literal < width && literal < 128 && run_length(row, x + literal, width) < 3) ++literal;
    put_u8(out, static_cast<unsigned>(-literal));
    for (int i = 0; i < literal; ++i) put_u8(out, row[x + i]);
    x += literal;
  }
}

Bytes byte_run_data(const uint8_t* pixels, int width, int height) {
  Bytes out;
  for (int y = 0; y < height; ++y) put_byte_run_row(out, pixels + y * width, width);
  return out;
}

Bytes delta_fli_full_data(const uint8_t* pixels, int width, int height) {
  Bytes out;
  put_u16(out, 0);
  put_u16(out, static_cast<unsigned>(height));
  for (int y = 0; y < height; ++y) {
    // Rounds up: a width of 320 gives 3 packets, of 127, 127 and 66 pixels. The packet count is a
    // single byte, so rows can be at most 255 * 127 pixels wide.
    const int packets = (width + 126) / 127;
    put_u8(out, static_cast<unsigned>(packets));
    for (int x = 0; x < width; x += 127) {
      const int n = width - x < 127 ? width - x : 127;
      put_u8(out, 0);
      put_u8(out, static_cast<unsigned>(n));
      for (int i = 0; i < n; ++i) put_u8(out, pixels[y * width + x + i]);
    }
  }
  return out;
}

// The process id keeps parallel test processes apart and the atomic serial keeps calls within one
// apart. Only the name is made, not the file.
std::string temp_file_path(const std::string& stem) {
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string name = "glimmer-" + stem + "-" + std::to_string(getpid()) + "-" +
                           std::to_string(serial.fetch_add(1));
  return (dir / name).string();
}

void write_file(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A failed open returns without a report; the caller notices only by the missing file. Empty
  // `bytes` still create an empty file.
  if (file == nullptr) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void remove_file(const std::string& path) { std::remove(path.c_str()); }
