#pragma once
// Frames built to make the decoders work hard for few bytes: many chunks of nothing but a
// header, on a flic far taller than the screen. Decoding them shows how the time the player
// spends grows with the bytes a hostile file gives it.
#include <cstdint>
#include <vector>

struct HostileFrame {
  const char* name;
  int16_t width;
  int16_t height;
  uint16_t chunks;
  std::vector<uint8_t> body;
};

// BLACK chunks (each clears every row of the flic), BLACK chunks and LITERAL ones without data
// in turn (a clear between each two draws), LITERAL chunks of a flic with no columns (each walks
// every row), and BYTE_RUN chunks (each reads the rest of the body as its data).
std::vector<HostileFrame> hostile_frames(uint16_t chunks);
