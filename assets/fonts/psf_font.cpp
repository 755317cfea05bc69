/*
 * Reads a PSF console font, plain or gzip-packed, into bitmaps and a map from Unicode character to
 * glyph number. load_psf_font pulls the whole file into memory and parse_psf_font picks the
 * version 1 or version 2 parser by the opening bytes. Either parser fills in the header fields,
 * has take_glyphs check them and copy the bitmaps, and then walks the Unicode table that follows.
 * A failure returns a code with its reason in *error and can leave the font partly filled, so use
 * it only after success.
 */
#include "assets/fonts/psf_font.h"

#include <zlib.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
constexpr uint8_t PSF1_MODE_512 = 0x01;
constexpr uint8_t PSF1_MODE_HAS_TABLE = 0x02;
constexpr uint8_t PSF1_MODE_HAS_SEQUENCES = 0x04;
constexpr uint16_t PSF1_SEQUENCE_START = 0xFFFE;
constexpr uint16_t PSF1_GLYPH_END = 0xFFFF;
constexpr size_t PSF1_HEADER_BYTES = 4;

constexpr uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t PSF2_FLAG_HAS_TABLE = 0x01;
constexpr uint8_t PSF2_SEQUENCE_START = 0xFE;
constexpr uint8_t PSF2_GLYPH_END = 0xFF;
constexpr size_t PSF2_HEADER_BYTES = 32;

// Fonts larger than this are not console fonts; the limit keeps the size arithmetic small.
constexpr uint32_t MAX_GLYPHS = 65536;
// At these limits a glyph takes 8 * 64 = 512 bytes and a whole font 32 MiB, which fits in 32 bits.
constexpr uint32_t MAX_GLYPH_SIDE = 64;

// Does no bounds check, so the caller must know that four bytes are there. The casts come before
// the shifts because a byte shifted left by 24 as a signed int could overflow.
uint32_t read_le32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

ResultCode fail(std::string* error, ResultCode code, const std::string& why) {
  *error = why;
  return code;
}

void note_glyph(PsfFont* font, char32_t character, uint32_t glyph) {
  font->glyph_of.emplace(character, glyph);  // keeps the first glyph listed
}

// Each glyph owns a list of 16-bit little-endian values closed by an end mark: 41 00 42 00 FF FF
// gives U+0041 and U+0042 to the current glyph. The walk stops after glyph_count lists and ignores
// bytes beyond them.
ResultCode parse_psf1_table(const std::vector<uint8_t>& bytes, size_t at, PsfFont* font,
                            std::string* error) {
  uint32_t glyph = 0;
  bool in_sequence = false;
  while (glyph < font->glyph_count) {
    if (at + 2 > bytes.size()) return fail(error, PSF_BAD_FORMAT, "Unicode table is cut short");
    const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    if (value == PSF1_GLYPH_END) {
      ++glyph;
      // Once a sequence starts, the rest of that glyph's list is skipped; only the end mark
      // switches recording back on.
      in_sequence = false;
    } else if (value == PSF1_SEQUENCE_START) {
      in_sequence = true;  // combining sequences do not name a single character
    } else if (!in_sequence) {
      note_glyph(font, value, glyph);
    }
  }
  return 0;
}

// Decodes one UTF-8 character at bytes[at]; returns its length, 0 when malformed or cut short.
size_t decode_utf8(const std::vector<uint8_t>& bytes, size_t at, char32_t* out) {
  const uint8_t lead = bytes[at];
  // The top bits of the lead byte give the length. Continuation bytes and leads from 0xF8 up get 0
  // and are refused.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                  : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > bytes.size()) return 0;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 96 BA
  // gives 2, then 0x96, then U+25BA.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = bytes[at + i];
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  *out = value;
  return length;
}

ResultCode parse_psf2_table(const std::vector<uint8_t>& bytes, size_t at, PsfFont* font,
                            std::string* error) {
  uint32_t glyph = 0;
  bool in_sequence = false;
  while (glyph < font->glyph_count) {
    if (at >= bytes.size()) return fail(error, PSF_BAD_FORMAT, "Unicode table is cut short");
    const uint8_t lead = bytes[at];
    // The two marks, 0xFE and 0xFF, never occur in UTF-8, so testing for them before decoding
    // cannot swallow part of a character.
    if (lead == PSF2_GLYPH_END) {
      ++at;
      ++glyph;
      in_sequence = false;
      continue;
    }
    if (lead == PSF2_SEQUENCE_START) {
      ++at;
      in_sequence = true;
      continue;
    }
    char32_t character = 0;
    const size_t length = decode_utf8(bytes, at, &character);
    if (length == 0) return fail(error, PSF_BAD_FORMAT, "Unicode table holds malformed UTF-8");
    at += length;
    // Characters inside a sequence are still decoded, because their length is needed to step over
    // them.
    if (!in_sequence) note_glyph(font, character, glyph);
  }
  return 0;
}

ResultCode take_glyphs(const std::vector<uint8_t>& bytes, size_t at, PsfFont* font,
                       std::string* error) {
  // These limits come first, so the size arithmetic below works on small numbers.
  if (font->glyph_count == 0 || font->glyph_count > MAX_GLYPHS || font->width == 0 ||
      font->width > MAX_GLYPH_SIDE || font->height == 0 || font->height > MAX_GLYPH_SIDE) {
    return fail(error, PSF_BAD_FORMAT, "glyph count or size out of range");
  }
  // Rows are padded to whole bytes: a width of 9 takes 2.
  font->bytes_per_row = (font->width + 7) / 8;
  if (font->bytes_per_glyph != font->bytes_per_row * font->height) {
    return fail(error, PSF_BAD_FORMAT, "glyph byte count does not match the glyph size");
  }
  const size_t glyph_bytes = static_cast<size_t>(font->glyph_count) * font->bytes_per_glyph;
  // Comparing with the bytes left avoids a sum that could wrap, and the first test keeps the
  // subtraction from going below zero.
  if (at > bytes.size() || bytes.size() - at < glyph_bytes) {
    return fail(error, PSF_BAD_FORMAT, "glyph data is cut short");
  }
  font->glyphs.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + glyph_bytes));
  return 0;
}

ResultCode parse_psf1(const std::vector<uint8_t>& bytes, PsfFont* font, std::string* error) {
  const uint8_t mode = bytes[2];
  font->glyph_count = (mode & PSF1_MODE_512) ? 512 : 256;
  // This version stores no width; at 8 pixels a row is one byte, so the height is also the byte
  // count per glyph.
  font->width = 8;
  font->height = bytes[3];
  font->bytes_per_glyph = bytes[3];
  const ResultCode taken = take_glyphs(bytes, PSF1_HEADER_BYTES, font, error);
  if (taken < 0) return taken;
  // Without the table no glyph can be found by character, so such a font is refused although its
  // bitmaps were read.
  if (!(mode & (PSF1_MODE_HAS_TABLE | PSF1_MODE_HAS_SEQUENCES))) {
    return fail(error, PSF_NO_UNICODE_TABLE, "font has no Unicode table");
  }
  const size_t table = PSF1_HEADER_BYTES + font->glyphs.size();
  return parse_psf1_table(bytes, table, font, error);
}

ResultCode parse_psf2(const std::vector<uint8_t>& bytes, PsfFont* font, std::string* error) {
  if (bytes.size() < PSF2_HEADER_BYTES) return fail(error, PSF_BAD_FORMAT, "header is cut short");
  const uint32_t header_size = read_le32(bytes, 8);
  const uint32_t flags = read_le32(bytes, 12);
  font->glyph_count = read_le32(bytes, 16);
  font->bytes_per_glyph = read_le32(bytes, 20);
  font->height = read_le32(bytes, 24);
  font->width = read_le32(bytes, 28);
  // The glyphs start at header_size, which may exceed 32 but must not point back into the fields
  // just read; take_glyphs checks it against the file's end.
  if (header_size < PSF2_HEADER_BYTES) return fail(error, PSF_BAD_FORMAT, "header size too small");
  const ResultCode taken = take_glyphs(bytes, header_size, font, error);
  if (taken < 0) return taken;
  if (!(flags & PSF2_FLAG_HAS_TABLE)) {
    return fail(error, PSF_NO_UNICODE_TABLE, "font has no Unicode table");
  }
  return parse_psf2_table(bytes, header_size + font->glyphs.size(), font, error);
}

}  // namespace

ResultCode parse_psf_font(const std::vector<uint8_t>& bytes, PsfFont* font, std::string* error) {
  *font = PsfFont{};
  if (bytes.size() >= 4 && bytes[0] == PSF2_MAGIC[0] && bytes[1] == PSF2_MAGIC[1] &&
      bytes[2] == PSF2_MAGIC[2] && bytes[3] == PSF2_MAGIC[3]) {
    return parse_psf2(bytes, font, error);
  }
  if (bytes.size() >= PSF1_HEADER_BYTES && bytes[0] == PSF1_MAGIC[0] &&
      bytes[1] == PSF1_MAGIC[1]) {
    return parse_psf1(bytes, font, error);
  }
  return fail(error, PSF_BAD_FORMAT, "not a PSF font");
}

ResultCode load_psf_font(const char* path, PsfFont* font, std::string* error) {
  struct stat info {};
  // Checked separately so that a missing file has its own code, which load_font turns into an
  // installation hint.
  if (stat(path, &info) != 0) return fail(error, PSF_FILE_MISSING, "font file not found");
  gzFile file = gzopen(path, "rb");  // reads uncompressed files unchanged too
  if (file == nullptr) return fail(error, PSF_READ_FAILED, "cannot open the font file");
  std::vector<uint8_t> bytes;
  uint8_t piece[16384];
  int got = 0;
  while ((got = gzread(file, piece, sizeof piece)) > 0) {
    bytes.insert(bytes.end(), piece, piece + got);
  }
  gzclose(file);
  // gzread ends the loop with 0 at the end of the data and a negative value on error; the file is
  // closed before this test, so both paths release it.
  if (got < 0) return fail(error, PSF_READ_FAILED, "cannot read or unpack the font file");
  return parse_psf_font(bytes, font, error);
}

// Returns only the first byte of the row, the leftmost 8 pixels, and does not check either index.
uint8_t psf_glyph_row(const PsfFont& font, uint32_t glyph, uint32_t row) {
  return font.glyphs[static_cast<size_t>(glyph) * font.bytes_per_glyph +
                     static_cast<size_t>(row) * font.bytes_per_row];
}

// Copies CELL_ROWS rows whatever the font's height, so the cell size must be checked beforehand,
// as build_banner_font does. When the character is unknown, rows is left untouched.
bool copy_psf_glyph(const PsfFont& font, char32_t character, uint8_t rows[CELL_ROWS]) {
  const auto found = font.glyph_of.find(character);
  if (found == font.glyph_of.end()) return false;
  for (size_t row = 0; row < CELL_ROWS; ++row) {
    rows[row] = psf_glyph_row(font, found->second, static_cast<uint32_t>(row));
  }
  return true;
}
