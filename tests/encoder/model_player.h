#pragma once
// A strict reading of encoder output for the tests: the file is taken apart record by record and
// chunk by chunk, and each record is applied to a picture and palette of the flic's size. Unlike
// the player, it refuses anything a correct encoder never writes: a read past a chunk's own data,
// data left unread at a chunk's end, a pixel outside the flic, a BYTE_RUN line that overshoots.
#include <cstdint>
#include <string>
#include <vector>

struct ParsedChunk {
  uint32_t size = 0;
  uint16_t type = 0;
  size_t data_at = 0;  // file offset of the chunk's data
};

struct ParsedRecord {
  size_t at = 0;
  uint32_t size = 0;
  uint16_t magic = 0;
  uint16_t chunks = 0;
  std::vector<ParsedChunk> chunk_list;
};

struct ParsedFlic {
  uint32_t size = 0;
  uint16_t magic = 0;
  uint16_t frames = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint16_t depth = 0;
  uint16_t flags = 0;
  uint32_t speed = 0;
  uint32_t frame1_offset = 0;
  uint32_t frame2_offset = 0;
  std::vector<ParsedRecord> records;  // frames and the ring frame
};

// False (with a reason) when the file does not split cleanly into header and records.
bool parse_flic(const std::vector<uint8_t>& bytes, ParsedFlic& flic, std::string& why);

struct ModelScreen {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 768 values as the DAC would hold them (0..63)
};

ModelScreen blank_screen(int width, int height);

bool apply_record(const std::vector<uint8_t>& bytes, const ParsedRecord& record, ModelScreen& screen,
                  std::string& why);

// Parses and plays every record; screens[i] is the state after record i (the last one after the
// ring frame).
bool play_all(const std::vector<uint8_t>& bytes, std::vector<ModelScreen>& screens,
              std::string& why);
