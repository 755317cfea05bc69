/*
 * Turns a rectangle of an enlarged paletted picture into one sixel sequence. prepare_pixel_scale
 * must fill the tables from output to source pixels first; append_sixel_image then writes the
 * header and the colours in use, and for each band gathers the bits of every register before
 * writing them out register by register. SixelWork keeps its buffers between calls, and each band
 * relies on the one before having left the bits at 0 and the column bounds at -1.
 */
#include "frontends/sixel_encode.h"

#include <algorithm>
#include <cstring>

#include "frontends/terminal_colour.h"

namespace {

constexpr int REGISTERS = 256;
constexpr int BAND = 6;
constexpr char SIXEL_ZERO = '?';
// A run this long or longer is shorter as "!n" and the sixel.
constexpr int RUN_MIN = 4;

// Each DAC entry's register: the lowest entry of the same colour.
void registers_of(const uint8_t* dac, uint8_t reg[REGISTERS]) {
  // Searching upwards and stopping at the first match gives the lowest entry: if 3, 7 and 9 hold
  // one colour, all three get register 3.
  for (int i = 0; i < REGISTERS; ++i) {
    reg[i] = static_cast<uint8_t>(i);
    for (int j = 0; j < i; ++j) {
      if (std::memcmp(dac + j * 3, dac + i * 3, 3) == 0) {
        reg[i] = static_cast<uint8_t>(j);
        break;
      }
    }
  }
}

void append_run(std::string& out, char sixel, int count) {
  // Three equal sixels take three bytes either way, while four shrink from four bytes to the three
  // of "!4~".
  if (count >= RUN_MIN) {
    out += '!';
    append_decimal(out, count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One register's sixels over columns [first, last] of the band, after the zeros before them.
void append_pass(std::string& out, const uint8_t* bits, int first, int last) {
  // Columns before the first are skipped with empty sixels; those after the last are simply not
  // sent.
  if (first > 0) append_run(out, SIXEL_ZERO, first);
  int x = first;
  while (x <= last) {
    uint8_t value = bits[x];
    int end = x + 1;
    while (end <= last && bits[end] == value) ++end;
    append_run(out, static_cast<char>(SIXEL_ZERO + value), end - x);
    x = end;
  }
}

}  // namespace

// Adding 31 rounds to the nearest percent: 1 gives 131 / 63 = 2, 32 gives 3231 / 63 = 51 and 63
// gives exactly 100.
int sixel_percent(uint8_t component) { return (component * 100 + 31) / 63; }

void prepare_pixel_scale(PixelScale& scale, int source_width, int source_height, int width,
                         int height) {
  // The tables depend on these four sizes alone, so a repeated call with the same ones can keep
  // them.
  if (scale.source_width == source_width && scale.source_height == source_height &&
      scale.width == width && scale.height == height) {
    return;
  }
  scale.source_width = source_width;
  scale.source_height = source_height;
  scale.width = width;
  scale.height = height;
  scale.source_column.resize(size_t(std::max(width, 0)));
  scale.source_row.resize(size_t(std::max(height, 0)));
  // Each output pixel takes the source pixel under its centre.
  for (int x = 0; x < width; ++x) {
    // Enlarging 2 columns to 4 gives 2/8, 6/8, 10/8 and 14/8, so source columns 0, 0, 1, 1. As 2x
    // + 1 stays below 2 * width, the result stays below source_width.
    scale.source_column[size_t(x)] = int((int64_t(2 * x + 1) * source_width) / (2 * int64_t(width)));
  }
  for (int y = 0; y < height; ++y) {
    scale.source_row[size_t(y)] = int((int64_t(2 * y + 1) * source_height) / (2 * int64_t(height)));
  }
}

void append_sixel_image(const IndexedPicture& picture, const PixelScale& scale,
                        const PictureRect& part, SixelWork& work, std::string& out) {
  int width = part.width;
  int height = part.height;
  if (width <= 0 || height <= 0) return;
  uint8_t reg[REGISTERS];
  registers_of(picture.dac, reg);

  // The colours the part uses, defined before any sixel.
  bool used[REGISTERS] = {};
  // The tables never decrease, so the entries of the part's first and last pixels bound the source
  // area it shows, and each source pixel there is looked at once however far it is enlarged.
  int top = scale.source_row[size_t(part.y)];
  int bottom = scale.source_row[size_t(part.y + height - 1)];
  int left = scale.source_column[size_t(part.x)];
  int right = scale.source_column[size_t(part.x + width - 1)];
  for (int sy = top; sy <= bottom; ++sy) {
    const uint8_t* line = picture.pixels + size_t(sy) * picture.width;
    for (int sx = left; sx <= right; ++sx) used[reg[line[sx]]] = true;
  }
  out += "\x1bP9;1;0q\"1;1;";
  append_decimal(out, width);
  out += ';';
  append_decimal(out, height);
  for (int r = 0; r < REGISTERS; ++r) {
    if (!used[r]) continue;
    out += '#';
    append_decimal(out, r);
    out += ";2";
    for (int c = 0; c < 3; ++c) {
      out += ';';
      append_decimal(out, sixel_percent(picture.dac[r * 3 + c]));
    }
  }

  // Each register's row is width bytes long, so a new width moves them all and the buffer starts
  // again from zeros.
  if (work.bits.size() != size_t(REGISTERS) * width) work.bits.assign(size_t(REGISTERS) * width, 0);
  if (work.first.size() != size_t(REGISTERS)) {
    work.first.assign(REGISTERS, -1);
    work.last.assign(REGISTERS, -1);
  }
  int order[REGISTERS];
  for (int band = 0; band < height; band += BAND) {
    int count = 0;
    for (int k = 0; k < BAND && band + k < height; ++k) {
      int y = part.y + band + k;
      int sy = scale.source_row[size_t(y)];
      const uint8_t* line = picture.pixels + size_t(sy) * picture.width;
      uint8_t bit = static_cast<uint8_t>(1 << k);
      const int* columns = scale.source_column.data() + part.x;
      for (int x = 0; x < width; ++x) {
        int r = reg[line[columns[x]]];
        work.bits[size_t(r) * width + x] |= bit;
        // A register joins the order only at its first pixel in the band, so it is listed once and
        // count cannot pass 256.
        if (work.first[r] < 0) {
          work.first[r] = x;
          order[count++] = r;
        }
        work.first[r] = std::min(work.first[r], x);
        work.last[r] = std::max(work.last[r], x);
      }
    }
    if (band > 0) out += '-';
    // The registers in a fixed order, so equal bands give equal bytes.
    std::sort(order, order + count);
    for (int i = 0; i < count; ++i) {
      int r = order[i];
      if (i > 0) out += '$';
      out += '#';
      append_decimal(out, r);
      uint8_t* bits = work.bits.data() + size_t(r) * width;
      append_pass(out, bits, work.first[r], work.last[r]);
      // Only the touched span is cleared, which is enough because no bit was set outside it. The
      // next band ORs into these bytes and would otherwise show this band's pixels.
      std::fill(bits + work.first[r], bits + work.last[r] + 1, uint8_t{0});
      work.first[r] = -1;
      work.last[r] = -1;
    }
  }
  out += "\x1b\\";
}
