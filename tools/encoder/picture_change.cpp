/*
 * Holds the plain whole-picture helpers: an uncompressed copy, a row comparison and a test for
 * all-zero pixels, each taking one byte per pixel with no padding between rows.
 */
#include <cstring>

#include "tools/encoder/pixel_chunks.h"

void encode_literal(const PictureChange& change, std::vector<uint8_t>& out) {
  size_t bytes = static_cast<size_t>(change.width) * static_cast<size_t>(change.height);
  out.assign(change.after, change.after + bytes);
}

bool row_changed(const PictureChange& change, int y) {
  // Without an earlier picture every row counts as changed.
  if (change.before == nullptr) return true;
  size_t at = static_cast<size_t>(y) * static_cast<size_t>(change.width);
  return std::memcmp(change.before + at, change.after + at, static_cast<size_t>(change.width)) != 0;
}

bool picture_is_black(const uint8_t* pixels, int width, int height) {
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < bytes; ++i) {
    if (pixels[i] != 0) return false;
  }
  return true;
}
