/*
 * Turns a decoded picture into a flic frame of pixel indices and a palette. An indexed picture
 * hands over both unchanged; a true-colour one is cut to six bits a component and each distinct
 * colour gets an entry. ColourAssignment carries the colour map and palette from call to call, so
 * pictures must come in frame order for colours to keep their entries.
 */
#include "tools/encoder/flic_layout.h"
#include "tools/encoder/png_picture.h"

namespace {

// Packs the top six bits of each component into one key: 255, 128, 0 becomes 63, 32, 0, or 260096.
// Colours differing only in the low two bits share a key.
uint32_t colour_at(const std::vector<uint8_t>& rgb, size_t pixel) {
  uint32_t r = rgb[pixel * 3] >> 2;
  uint32_t g = rgb[pixel * 3 + 1] >> 2;
  uint32_t b = rgb[pixel * 3 + 2] >> 2;
  return r << 12 | g << 6 | b;
}

void set_entry(std::vector<uint8_t>& palette, uint8_t index, uint32_t colour) {
  palette[index * 3u] = static_cast<uint8_t>(colour >> 12);
  palette[index * 3u + 1] = static_cast<uint8_t>((colour >> 6) & 63);
  palette[index * 3u + 2] = static_cast<uint8_t>(colour & 63);
}

// The picture's colours in the order they first appear, so the assignment is reproducible.
ResultCode collect_colours(const PngPicture& picture, std::unordered_map<uint32_t, uint8_t>& seen,
                           std::vector<uint32_t>& order) {
  size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t colour = colour_at(picture.rgb, i);
    // The 0 is a placeholder: only whether the colour is new matters here, and the map is cleared
    // before entries are assigned.
    if (seen.emplace(colour, 0).second) order.push_back(colour);
    if (order.size() > PALETTE_ENTRIES) return PNG_TOO_MANY_COLOURS;
  }
  return RESULT_SUCCESS;
}

// Colours of the frame before keep their entries; new colours take the lowest entries left free.
void assign_colours(const std::vector<uint32_t>& order, std::unordered_map<uint32_t, uint8_t>& next,
                    ColourAssignment& assignment) {
  // Kept colours claim their entries first; in a single pass a new colour could take an entry that
  // a later one still holds.
  bool taken[PALETTE_ENTRIES] = {};
  for (uint32_t colour : order) {
    auto old = assignment.index_of.find(colour);
    if (old == assignment.index_of.end()) continue;
    next[colour] = old->second;
    taken[old->second] = true;
  }
  int free_entry = 0;
  for (uint32_t colour : order) {
    if (assignment.index_of.count(colour) != 0) continue;
    while (taken[free_entry]) ++free_entry;
    next[colour] = static_cast<uint8_t>(free_entry);
    taken[free_entry] = true;
  }
  // Colours absent from this picture drop out here, which frees their entries for the next one.
  assignment.index_of.swap(next);
}

}  // namespace

std::vector<uint8_t> picture_rgb(const PngPicture& picture) {
  if (!picture.indexed) return picture.rgb;
  std::vector<uint8_t> rgb(picture.indices.size() * 3);
  for (size_t i = 0; i < picture.indices.size(); ++i) {
    for (size_t k = 0; k < 3; ++k) {
      const unsigned v = picture.palette[picture.indices[i] * 3u + k] & 63u;
      // Repeats the top two bits below: 32 gives 128 | 2 = 130, and 63 gives 255. Dropping two
      // bits again restores the value.
      rgb[i * 3 + k] = static_cast<uint8_t>(v << 2 | v >> 4);
    }
  }
  return rgb;
}

ResultCode picture_to_frame(const PngPicture& picture, ColourAssignment& assignment,
                            FlicFrame& frame) {
  frame.width = static_cast<int16_t>(picture.width);
  frame.height = static_cast<int16_t>(picture.height);
  if (picture.indexed) {
    frame.palette = picture.palette;
    frame.pixels = picture.indices;
    return RESULT_SUCCESS;
  }
  std::unordered_map<uint32_t, uint8_t> next;
  std::vector<uint32_t> order;
  ResultCode collected = collect_colours(picture, next, order);
  if (collected < 0) return collected;
  next.clear();
  assign_colours(order, next, assignment);
  if (assignment.palette.size() != PALETTE_BYTES) assignment.palette.assign(PALETTE_BYTES, 0);
  for (const auto& [colour, index] : assignment.index_of) set_entry(assignment.palette, index, colour);
  frame.palette = assignment.palette;
  size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  frame.pixels.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    frame.pixels[i] = assignment.index_of[colour_at(picture.rgb, i)];
  }
  return RESULT_SUCCESS;
}
