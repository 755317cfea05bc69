/*
 * Compresses an RGB picture with zlib, codes the result in base64 and wraps it in kitty graphics
 * commands. Everything is appended to the caller's string, so several commands can be gathered
 * there before they are written out. The compressed bytes stay in a work buffer that the caller
 * can pass in again.
 */
#include "frontends/kitty_encode.h"

#include <zlib.h>

#include <algorithm>

#include "frontends/terminal_colour.h"

namespace {

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Whole groups of three bytes per piece, so only the last piece is padded.
constexpr size_t PIECE_SOURCE_BYTES = KITTY_PIECE_BYTES / 4 * 3;
// Fast deflate: a nearest-neighbour enlargement repeats itself, so even the fastest level
// packs it well.
constexpr int DEFLATE_LEVEL = 1;

}  // namespace

void append_base64(const uint8_t* bytes, size_t size, std::string& out) {
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out += BASE64[v >> 18];
    out += BASE64[(v >> 12) & 63];
    out += BASE64[(v >> 6) & 63];
    out += BASE64[v & 63];
  }
  if (i < size) {
    // One or two bytes are left: missing bits count as zero and missing characters become '='. The
    // single byte 4Dh gives "TQ==".
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < size) v |= uint32_t(bytes[i + 1]) << 8;
    out += BASE64[v >> 18];
    out += BASE64[(v >> 12) & 63];
    out += i + 1 < size ? BASE64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

bool append_kitty_image(uint32_t id, const uint8_t* rgb, int width, int height, KittyWork& work,
                        std::string& out) {
  if (width <= 0 || height <= 0) return false;
  uLong size = uLong(width) * uLong(height) * 3;
  // Goes in as the room in the buffer and comes back as the size used; bytes beyond it are not
  // sent.
  uLongf packed = compressBound(size);
  work.deflated.resize(packed);
  if (compress2(work.deflated.data(), &packed, rgb, size, DEFLATE_LEVEL) != Z_OK) return false;
  out += "\x1b_Ga=T,f=24,o=z,s=";
  append_decimal(out, width);
  out += ",v=";
  append_decimal(out, height);
  out += ",i=";
  out += std::to_string(id);
  out += ",p=1,q=2,C=1,m=";
  size_t at = 0;
  bool first = true;
  do {
    // With 5000 compressed bytes the pieces take 3072 and 1928. The first continues the command
    // left open at "m=" above.
    size_t piece = std::min<size_t>(PIECE_SOURCE_BYTES, packed - at);
    bool last = at + piece >= packed;
    if (!first) out += "\x1b_Gm=";
    out += last ? '0' : '1';
    out += ';';
    append_base64(work.deflated.data() + at, piece, out);
    out += "\x1b\\";
    at += piece;
    first = false;
  } while (at < packed);
  return true;
}

void append_kitty_delete(uint32_t id, std::string& out) {
  out += "\x1b_Ga=d,d=I,i=";
  out += std::to_string(id);
  out += ",q=2\x1b\\";
}
