#pragma once
// A WAV file of 8-bit unsigned mono PCM, written a sample at a time; the header's lengths are
// filled in when it is closed.
#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint32_t WAV_HEADER_BYTES = 44;

struct WavWriter {
  FILE* file;
  uint32_t rate_hz;
  uint32_t data_bytes;
  bool failed;  // a write went wrong; the file is not to be trusted
};

// Makes PATH a new file (nothing of that name may be there, a link included) and writes it
// through the descriptor that made it. False (the reason in errno) when the file cannot be made.
bool open_wav_writer(WavWriter& writer, const std::string& path, uint32_t rate_hz);
void write_wav_sample(WavWriter& writer, uint8_t sample);
// Completes the header and closes the file. False when anything failed since the open.
bool close_wav_writer(WavWriter& writer);
