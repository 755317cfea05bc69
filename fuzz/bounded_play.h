#pragma once
// Plays a flic file, given as bytes, once on a fresh headless machine on the virtual clock, the
// way the animation stage plays the program's own animation: behind a stand-in image, opened
// at the image's end, centred on the mode-13h surface. Waits cost no real time, and a key typed
// at a fixed machine time ends whatever is still playing, so every input ends soon. The surface
// is redirected into memory with guard bytes on both sides, so a store outside the picture
// shows even where the machine's video memory would have swallowed it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result_code.h"

// Bytes of the stand-in image in front of the flic: odd, so no offset in the flic is aligned.
constexpr uint32_t STAND_IN_IMAGE_BYTES = 93;
constexpr size_t SURFACE_GUARD_BYTES = 4096;
constexpr uint8_t SURFACE_BACKGROUND = 0xEE;
constexpr uint8_t SURFACE_GUARD = 0xA5;

struct PlayBounds {
  uint64_t memory_bytes = 1u << 20;  // what the machine's DOS can hand out
  uint32_t max_frames = 0;           // frames played at most; 0 = as many as the header says
  uint32_t key_at_ms = 5000;         // machine time at which a key ends playback
};

struct PlayOutcome {
  ResultCode open_result = 0;
  ResultCode play_result = 0;
  uint16_t header_frames = 0;
  uint32_t frames_decoded = 0;  // frame records the player decoded (trace marks)
  bool guards_intact = true;
  std::vector<uint8_t> pixels;      // the 320 x 200 picture after playback
  std::vector<uint8_t> dac_before;  // 768 DAC components once mode 13h was set
  std::vector<uint8_t> dac_after;
  uint64_t machine_ms = 0;  // machine time spent from opening the devices to closing them
};

// The file that holds the stand-in image and then `flic`.
std::vector<uint8_t> program_file_bytes(const uint8_t* flic, size_t size);

// Writes the program file to `path` and plays it. `path` is left behind for the caller.
PlayOutcome play_program_file(const std::string& path, const uint8_t* flic, size_t size,
                              const PlayBounds& bounds);

// 64-bit FNV-1a, for comparing pictures and palettes in one number.
uint64_t fnv1a(const uint8_t* bytes, size_t size, uint64_t hash = 0xCBF29CE484222325ull);
// The picture and the DAC after playback as one number.
uint64_t outcome_hash(const PlayOutcome& outcome);
