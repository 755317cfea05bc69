#include "frontends/wav_writer.h"

#include <fcntl.h>

#include <cstring>

#include "frontends/output_folder.h"

namespace {

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t CHANNELS = 1;
constexpr uint16_t BITS_PER_SAMPLE = 8;
// A data chunk holds at most this much, so that the RIFF length still fits 32 bits.
constexpr uint32_t MAX_DATA_BYTES = 0xFFFFFFFFu - WAV_HEADER_BYTES;

void put_u16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

// RIFF chunks are padded to even lengths; the pad byte is not counted in the data chunk.
uint32_t padded(uint32_t bytes) { return bytes + (bytes & 1); }

void fill_header(uint8_t* header, uint32_t rate_hz, uint32_t data_bytes) {
  std::memcpy(header, "RIFF", 4);
  put_u32(header + 4, WAV_HEADER_BYTES - 8 + padded(data_bytes));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put_u32(header + 16, 16);
  put_u16(header + 20, WAV_FORMAT_PCM);
  put_u16(header + 22, CHANNELS);
  put_u32(header + 24, rate_hz);
  put_u32(header + 28, rate_hz * CHANNELS * BITS_PER_SAMPLE / 8);
  put_u16(header + 32, CHANNELS * BITS_PER_SAMPLE / 8);
  put_u16(header + 34, BITS_PER_SAMPLE);
  std::memcpy(header + 36, "data", 4);
  put_u32(header + 40, data_bytes);
}

bool write_header(WavWriter& writer) {
  uint8_t header[WAV_HEADER_BYTES];
  fill_header(header, writer.rate_hz, writer.data_bytes);
  return std::fwrite(header, 1, sizeof header, writer.file) == sizeof header;
}

}  // namespace

bool open_wav_writer(WavWriter& writer, const std::string& path, uint32_t rate_hz) {
  writer = WavWriter{};
  writer.rate_hz = rate_hz;
  writer.file = create_new_stream_at(AT_FDCWD, path.c_str());
  if (writer.file == nullptr) return false;
  // The lengths are not known yet: a header of an empty file stands in until the close.
  writer.failed = !write_header(writer);
  return true;
}

void write_wav_sample(WavWriter& writer, uint8_t sample) {
  if (writer.file == nullptr || writer.failed) return;
  if (writer.data_bytes >= MAX_DATA_BYTES || std::fputc(sample, writer.file) == EOF) {
    writer.failed = true;
    return;
  }
  writer.data_bytes++;
}

bool close_wav_writer(WavWriter& writer) {
  if (writer.file == nullptr) return !writer.failed;
  bool ok = !writer.failed;
  if (ok && (writer.data_bytes & 1) != 0) ok = std::fputc(0x80, writer.file) != EOF;
  ok = ok && std::fseek(writer.file, 0, SEEK_SET) == 0 && write_header(writer);
  ok = std::fclose(writer.file) == 0 && ok;
  writer.file = nullptr;
  writer.failed = !ok;
  return ok;
}
