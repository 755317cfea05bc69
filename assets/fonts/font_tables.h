#pragma once
// Turns console fonts into the program's two built-in 256-glyph tables, indexed by code page 437
// code: 16 bytes a glyph, one byte a row, bit 7 the leftmost pixel.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/fonts/psf_font.h"

constexpr size_t FONT_TABLE_BYTES = 256 * CELL_ROWS;

// Both tables are built from fonts of 8x16 cells only.
ResultCode check_cell_size(const PsfFont& font, std::string* error);

// The text-mode character generator font: every code gets the glyph of its Unicode character.
ResultCode build_text_font(const PsfFont& font, uint8_t table[FONT_TABLE_BYTES],
                           std::string* error);

// The banner font: glyphs from face (fallback for characters face lacks), placed so that
// letters stand on row 11, only the descenders below it, and only the banner's character set.
ResultCode build_banner_font(const PsfFont& face, const PsfFont& fallback,
                             uint8_t table[FONT_TABLE_BYTES], std::string* error);

// True for the codes the banner font has glyphs for.
bool banner_font_covers(uint8_t code);

// True for the characters whose descender hangs below the baseline in the banner font.
bool banner_glyph_descends(uint8_t code);
