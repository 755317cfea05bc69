/*
 * Loads palette entries from colour chunks: one packet walk serves both kinds, which differ only
 * in the writer they pass.
 */
#include "flic/color_chunks.h"

#include <algorithm>

void walk_color_packets(ReadPosition data, const FlicReader&, const DisplaySurface& surface,
                        PaletteWriter writer) {
  uint16_t entry = 0;
  const int16_t packets = static_cast<int16_t>(take_word(data));
  for (int16_t i = 0; i < packets; ++i) {
    // Skips count from the previous packet's end: skip 2, count 3 loads entries 2 to 4, then skip
    // 1 starts at 6.
    entry = static_cast<uint16_t>(entry + take_byte(data));
    const uint8_t count_byte = take_byte(data);
    if (data.exhausted) return;
    const int16_t count = count_byte == 0 ? 256 : count_byte;
    // With count 4 and 10 bytes left, 3 whole triples are loaded; advancing by the full 12 then
    // ends the walk.
    const uint32_t whole = std::min<uint32_t>(static_cast<uint32_t>(count), bytes_left(data) / 3);
    writer(surface, entry, position_address(data), static_cast<int16_t>(whole));
    advance(data, static_cast<uint32_t>(count) * 3);
    if (data.exhausted) return;
    entry = static_cast<uint16_t>(entry + count);
  }
}

void decode_color_256(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  walk_color_packets(data, reader, surface, write_colors_256);
}

void decode_color_64(ReadPosition data, const FlicReader& reader, const DisplaySurface& surface) {
  walk_color_packets(data, reader, surface, write_colors_64);
}
