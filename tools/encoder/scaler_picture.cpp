#include "tools/encoder/scaler_picture.h"

#include <cstring>

namespace {

// More than the widest overrun seen (45 bytes) with room for wider vector units; lines start on
// 64-byte boundaries, as the scaler's own pictures do.
constexpr size_t SLACK = 256;
constexpr size_t LINE_ALIGN = 64;

}  // namespace

void shape_scaler_picture(ScalerPicture& s, int width, int height) {
  const size_t stride = (static_cast<size_t>(width) * 3 + SLACK + LINE_ALIGN - 1) / LINE_ALIGN * LINE_ALIGN;
  s.width = width;
  s.height = height;
  s.stride = static_cast<int>(stride);
  s.bytes.resize(stride * static_cast<size_t>(height));
}

void copy_into_scaler_picture(const std::vector<uint8_t>& rgb, int rgb_width, int x, int y, ScalerPicture& s) {
  const size_t line = static_cast<size_t>(s.width) * 3;
  for (int row = 0; row < s.height; ++row) {
    const size_t from = ((static_cast<size_t>(y) + row) * rgb_width + x) * 3;
    std::memcpy(s.bytes.data() + static_cast<size_t>(row) * s.stride, rgb.data() + from, line);
  }
}

void copy_out_of_scaler_picture(const ScalerPicture& s, std::vector<uint8_t>& rgb, int rgb_width, int x, int y) {
  const size_t line = static_cast<size_t>(s.width) * 3;
  for (int row = 0; row < s.height; ++row) {
    const size_t to = ((static_cast<size_t>(y) + row) * rgb_width + x) * 3;
    std::memcpy(rgb.data() + to, s.bytes.data() + static_cast<size_t>(row) * s.stride, line);
  }
}
