#pragma once
// Reader for Linux console fonts (PSF1 and PSF2, plain or gzip-compressed) with their Unicode
// tables, which is how the built-in fonts are taken from the Debian font packages.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result_code.h"

struct PsfFont {
  uint32_t glyph_count;
  uint32_t width;
  uint32_t height;
  uint32_t bytes_per_row;
  uint32_t bytes_per_glyph;
  std::vector<uint8_t> glyphs;             // glyph_count * bytes_per_glyph
  std::map<char32_t, uint32_t> glyph_of;   // the first glyph the table lists for a character
};

// Parses a font from bytes already in memory (uncompressed). On failure, error says why.
ResultCode parse_psf_font(const std::vector<uint8_t>& bytes, PsfFont* font, std::string* error);

// Reads and parses a font file; gzip-compressed files are unpacked on the way.
ResultCode load_psf_font(const char* path, PsfFont* font, std::string* error);

// Row r of a glyph of a font 8 pixels wide, bit 7 leftmost.
uint8_t psf_glyph_row(const PsfFont& font, uint32_t glyph, uint32_t row);

constexpr size_t CELL_ROWS = 16;

// Copies the 16 rows of the glyph the font lists for a character; false when the font has
// none. Only for fonts 8 pixels wide and 16 rows high.
bool copy_psf_glyph(const PsfFont& font, char32_t character, uint8_t rows[CELL_ROWS]);
