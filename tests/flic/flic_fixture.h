#pragma once
// A flic file on disk, opened on a fresh virtual PC.
#include <string>

#include "flic/flic_source.h"
#include "tests/support/flic_writer.h"
#include "tests/support/machine_fixture.h"

struct TempFlic {
  std::string path;
  explicit TempFlic(const Bytes& bytes) : path(temp_file_path("flic")) { write_file(path, bytes); }
  ~TempFlic() { remove_file(path); }
  TempFlic(const TempFlic&) = delete;
  TempFlic& operator=(const TempFlic&) = delete;
};

// A frame record with one DELTA_FLI chunk that sets pixel (k, 0) of the flic to k.
inline Bytes marker_frame(int k) {
  Bytes data;
  put_u16(data, 0);
  put_u16(data, 1);
  put_bytes(data, {1, static_cast<uint8_t>(k), 1, static_cast<uint8_t>(k)});
  return frame_record({chunk(12, data)});
}
