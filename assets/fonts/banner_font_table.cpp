#include <cstdio>
#include <cstring>

#include "assets/fonts/font_tables.h"
#include "base/cp437.h"

namespace {

constexpr int ROWS = static_cast<int>(CELL_ROWS);
constexpr int BASELINE_ROW = 11;        // letters stand on this row
constexpr int LAST_DESCENDER_ROW = 13;  // rows 14 and 15 stay empty in every glyph
constexpr char DESCENDERS[] = ",;Qgjpqy";
constexpr uint8_t MIDDLE_DOT = 250;

// Characters that a face draws under another name.
struct StandIn {
  char32_t wanted;
  char32_t drawn;
};
constexpr StandIn STAND_INS[] = {{U'►', U'▶'}, {U'◄', U'◀'}};

int bottom_ink_row(const uint8_t rows[CELL_ROWS]) {
  for (int row = ROWS - 1; row >= 0; --row) {
    if (rows[row] != 0) return row;
  }
  return -1;
}

int top_ink_row(const uint8_t rows[CELL_ROWS]) {
  for (int row = 0; row < ROWS; ++row) {
    if (rows[row] != 0) return row;
  }
  return ROWS;
}

void lift_rows(uint8_t rows[CELL_ROWS], int by) {
  if (by <= 0) return;
  const size_t kept = CELL_ROWS - static_cast<size_t>(by);
  std::memmove(rows, rows + by, kept);
  std::memset(rows + kept, 0, static_cast<size_t>(by));
}

void clear_rows_from(uint8_t rows[CELL_ROWS], int first) {
  for (int row = first; row < ROWS; ++row) rows[row] = 0;
}

// How far a font's letters must move up to stand on the baseline row, measured on 'H'.
int font_lift(const PsfFont& font) {
  uint8_t rows[CELL_ROWS];
  if (!copy_psf_glyph(font, U'H', rows)) return 0;
  const int lift = bottom_ink_row(rows) - BASELINE_ROW;
  return lift > 0 ? lift : 0;
}

bool find_glyph(const PsfFont& face, const PsfFont& fallback, char32_t character,
                uint8_t rows[CELL_ROWS]) {
  if (copy_psf_glyph(face, character, rows)) {
    lift_rows(rows, font_lift(face));
    return true;
  }
  for (const StandIn& stand_in : STAND_INS) {
    if (stand_in.wanted == character && copy_psf_glyph(face, stand_in.drawn, rows)) {
      lift_rows(rows, font_lift(face));
      return true;
    }
  }
  if (copy_psf_glyph(fallback, character, rows)) {
    lift_rows(rows, font_lift(fallback));
    return true;
  }
  return false;
}

// A descender deeper than two rows loses the rows just below its top until it ends on the last
// descender row; the hook at its bottom survives.
void fit_descender(uint8_t rows[CELL_ROWS]) {
  while (bottom_ink_row(rows) > LAST_DESCENDER_ROW) {
    std::memmove(rows + LAST_DESCENDER_ROW, rows + LAST_DESCENDER_ROW + 1,
                 CELL_ROWS - LAST_DESCENDER_ROW - 1);
    rows[CELL_ROWS - 1] = 0;
  }
}

// Anything else that hangs below the baseline moves up as far as its top allows ('_' lands on
// the baseline, '$' keeps most of its stroke); what still sticks out is cut off.
void fit_above_baseline(uint8_t rows[CELL_ROWS]) {
  const int overhang = bottom_ink_row(rows) - BASELINE_ROW;
  if (overhang > 0) {
    const int room = top_ink_row(rows);
    lift_rows(rows, overhang < room ? overhang : room);
  }
  clear_rows_from(rows, BASELINE_ROW + 1);
}

// The banner face is twelve rows tall from the top of a capital to the baseline, two more than
// the console face: its letters are stretched from rows 2..11 to 0..11 by doubling two inner
// rows (the stems at rows 5 and 10), which keeps the strokes at the edges one row thin.
void stretch_to_cap_height(uint8_t rows[CELL_ROWS]) {
  constexpr int FACE_TOP = 2;
  constexpr int BODY = BASELINE_ROW - FACE_TOP + 1;  // 10 rows in the console face
  constexpr int TALL = BASELINE_ROW + 1;             // 12 rows in the banner face
  if (top_ink_row(rows) < FACE_TOP) return;          // a glyph that reaches higher stays as it is
  uint8_t body[BODY];
  std::memcpy(body, rows + FACE_TOP, BODY);
  for (int row = 0; row < TALL; ++row) rows[row] = body[(row * BODY + TALL / 2) / TALL];
}

}  // namespace

bool banner_font_covers(uint8_t code) {
  return code <= 31 || (code >= 33 && code <= 126) || code == MIDDLE_DOT;
}

bool banner_glyph_descends(uint8_t code) {
  return code != 0 && std::strchr(DESCENDERS, code) != nullptr;
}

ResultCode build_banner_font(const PsfFont& face, const PsfFont& fallback,
                             uint8_t table[FONT_TABLE_BYTES], std::string* error) {
  ResultCode size_ok = check_cell_size(face, error);
  if (size_ok >= 0) size_ok = check_cell_size(fallback, error);
  if (size_ok < 0) return size_ok;
  std::memset(table, 0, FONT_TABLE_BYTES);
  for (size_t code = 0; code < 256; ++code) {
    if (!banner_font_covers(static_cast<uint8_t>(code))) continue;
    uint8_t* rows = table + code * CELL_ROWS;
    if (!find_glyph(face, fallback, CP437_TO_UNICODE[code], rows)) {
      char why[64];
      std::snprintf(why, sizeof why, "no glyph for code %02Xh (U+%04X) in either font",
                    static_cast<unsigned>(code),
                    static_cast<unsigned>(CP437_TO_UNICODE[code]));
      *error = why;
      return FONT_GLYPH_MISSING;
    }
    if (banner_glyph_descends(static_cast<uint8_t>(code))) {
      fit_descender(rows);
    } else {
      fit_above_baseline(rows);
    }
    stretch_to_cap_height(rows);
    clear_rows_from(rows, LAST_DESCENDER_ROW + 1);
  }
  return 0;
}
