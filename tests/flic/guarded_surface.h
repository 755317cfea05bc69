#pragma once
// A memory surface with guard bytes on both sides, so that a store outside the picture shows,
// and a reader placed on it, for running chunk handlers directly.
#include <cstdint>
#include <vector>

#include "devices/display.h"
#include "flic/placement.h"

constexpr uint8_t BACKGROUND = 0xEE;

struct Pixel {
  int x, y, value;
  bool operator==(const Pixel&) const = default;
};

struct GuardedSurface {
  static constexpr size_t GUARD = 256;
  std::vector<uint8_t> memory;
  DisplaySurface surface;

  GuardedSurface(int16_t width, int16_t height)
      : memory(GUARD * 2 + static_cast<size_t>(width) * static_cast<size_t>(height), BACKGROUND),
        surface(memory_surface(memory.data() + GUARD, width, height)) {}

  uint8_t at(int x, int y) const {
    return surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) +
                          static_cast<size_t>(x)];
  }

  bool guards_intact() const {
    for (size_t i = 0; i < GUARD; ++i) {
      if (memory[i] != BACKGROUND || memory[memory.size() - 1 - i] != BACKGROUND) return false;
    }
    return true;
  }

  // Every pixel that differs from the background, row by row.
  std::vector<Pixel> changed() const {
    std::vector<Pixel> out;
    for (int y = 0; y < surface.height; ++y) {
      for (int x = 0; x < surface.width; ++x) {
        if (at(x, y) != BACKGROUND) out.push_back({x, y, at(x, y)});
      }
    }
    return out;
  }
};

inline FlicPlacement placement_for(int16_t width, int16_t height, int16_t origin_x, int16_t origin_y) {
  return FlicPlacement{width, height, origin_x, origin_y};
}

// Pixels (x0 .. x0 + values.size() - 1, y) with the given values.
inline std::vector<Pixel> row_of(int x0, int y, const std::vector<int>& values) {
  std::vector<Pixel> out;
  for (size_t i = 0; i < values.size(); ++i) out.push_back({x0 + static_cast<int>(i), y, values[i]});
  return out;
}

inline std::vector<Pixel> join(std::vector<std::vector<Pixel>> parts) {
  std::vector<Pixel> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
