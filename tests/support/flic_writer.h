#pragma once
// Builds flic files byte by byte for tests: headers, frame records, chunks and chunk data, with
// every count and size under the test's control (including wrong ones).
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void put_u8(Bytes& out, unsigned value);
void put_u16(Bytes& out, unsigned value);  // little-endian
void put_u32(Bytes& out, uint32_t value);  // little-endian
void put_bytes(Bytes& out, const Bytes& bytes);
Bytes concat(const std::vector<Bytes>& parts);

struct FlicHeaderFields {
  uint16_t magic = 0xAF11;
  uint16_t frames = 0;
  int16_t width = 320;
  int16_t height = 200;
  uint16_t depth = 8;
  uint32_t speed = 7;
  uint32_t frame1_offset = 0;
  uint32_t frame2_offset = 0;
  uint32_t size = 0;  // 0: filled in by flic_file with the real length
};

// The 128-byte header.
Bytes flic_header(const FlicHeaderFields& fields);

// A chunk whose size field counts its 6 header bytes and its data.
Bytes chunk(uint16_t type, const Bytes& data);
// A chunk with a size field of the caller's choice.
Bytes chunk_sized(uint32_t size, uint16_t type, const Bytes& data);

// A frame record of the given chunks; size and chunk count are the true ones.
Bytes frame_record(const std::vector<Bytes>& chunks);
// A frame record with every header field chosen; `body` follows the 16 header bytes.
Bytes frame_record_raw(int32_t size, uint16_t magic, uint16_t chunks, const Bytes& body);
// The 16-byte record of a frame that changes nothing.
Bytes empty_frame();

// The header followed by the frame records; for an FLC whose frame1_offset is 0 it is set to 128,
// and the size field is set to the file's length unless the fields give one.
Bytes flic_file(FlicHeaderFields fields, const std::vector<Bytes>& frames);

struct ColorPacket {
  uint8_t skip;
  uint8_t count;  // 0 stands for 256
  Bytes triples;
};
// Colour chunk data (for COLOR_64 and COLOR_256): a packet count, then the packets.
Bytes color_data(const std::vector<ColorPacket>& packets);
// One packet loading all 256 entries from `rgb` (768 values).
Bytes full_palette_data(const Bytes& rgb);

// BYTE_RUN data for a width x height picture: runs of equal bytes and literal stretches.
Bytes byte_run_data(const uint8_t* pixels, int width, int height);
// DELTA_FLI data that rewrites every row of the picture as literal packets.
Bytes delta_fli_full_data(const uint8_t* pixels, int width, int height);

// A fresh path in the system's temporary directory; the file is removed by remove_file.
std::string temp_file_path(const std::string& stem);
void write_file(const std::string& path, const Bytes& bytes);
void remove_file(const std::string& path);
