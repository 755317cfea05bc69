// Only what changed goes to the terminal.
#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal_frontend.h"
#include "frontends/terminal_paint.h"

namespace {

// Small grids are painted into a string, and the tests look at which bytes came out. The painter
// keeps the cells, colours and cursor it last sent, so a second paint with it holds only
// differences, and forgetting its contents or changing the grid size brings back a whole paint.
// Output is appended, which is why the string is cleared between paints that are judged
// separately. The final test needs no painter: it checks the time arithmetic that decides how long
// to sleep and whether to paint afterwards.
TerminalGrid blank_grid(int columns, int rows) {
  TerminalCell black{U' ', {0, 0, 0}, {0, 0, 0}};
  // Widening one factor first makes the multiplication run in size_t and not in int.
  return TerminalGrid{columns, rows, std::vector<TerminalCell>(size_t(columns) * rows, black)};
}

void set(TerminalGrid& grid, int row, int column, char32_t glyph, uint8_t r, uint8_t g, uint8_t b) {
  // Cells lie row by row, so row 2, column 7 of a 10-column grid is index 27. The index is
  // unchecked, so both coordinates must lie inside the grid. The background stays as it was.
  TerminalCell& c = grid.cells[size_t(row) * grid.columns + column];
  c.glyph = glyph;
  c.fg[0] = r;
  c.fg[1] = g;
  c.fg[2] = b;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST(TerminalPaint, FirstPaintSendsEveryCellThenNothingUntilSomethingChanges) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(10, 3);
  set(grid, 1, 2, U'A', 255, 0, 0);
  TerminalCursor cursor{true, 2, 5};
  std::string out;
  paint_terminal(painter, grid, cursor, out);
  // Of the 30 cells one holds the letter. Counting spaces counts blank cells, because the escape
  // sequences contain none.
  EXPECT_EQ(count(out, " "), 29u);
  EXPECT_EQ(count(out, "A"), 1u);
  EXPECT_NE(out.find("38;2;255;0;0"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;6H\x1b[?25h"), std::string::npos);  // the cursor, 1-based
  out.clear();
  paint_terminal(painter, grid, cursor, out);
  EXPECT_TRUE(out.empty());
}

TEST(TerminalPaint, OneChangedCellIsSentAloneAtItsPlace) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(10, 3);
  TerminalCursor cursor{false, 0, 0};
  std::string out;
  paint_terminal(painter, grid, cursor, out);
  set(grid, 2, 7, U'\u2592', 10, 20, 30);
  out.clear();
  paint_terminal(painter, grid, cursor, out);
  EXPECT_NE(out.find("\x1b[3;8H"), std::string::npos);
  EXPECT_NE(out.find("\xe2\x96\x92"), std::string::npos);  // the shade, in UTF-8
  // No blank neighbour may be sent along with the changed cell.
  EXPECT_EQ(count(out, " "), 0u);
  // Searching backwards from position 0 can match only there, so this tests that the output starts
  // with the sequence.
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);  // one synchronized update
  EXPECT_NE(out.find("\x1b[?2026l"), std::string::npos);
}

TEST(TerminalPaint, ColoursAreSentOnlyWhenTheyChange) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(6, 1);
  // Six equal cells should share one colour sequence. Any repeated colour or cursor move inside
  // the run would break up the six letters looked for below.
  for (int c = 0; c < 6; ++c) set(grid, 0, c, U'x', 1, 2, 3);
  std::string out;
  paint_terminal(painter, grid, TerminalCursor{false, 0, 0}, out);
  EXPECT_EQ(count(out, "38;2;1;2;3"), 1u);
  EXPECT_EQ(count(out, "xxxxxx"), 1u);  // one run, no cursor moves in between
}

TEST(TerminalPaint, MovingOnlyTheCursorSendsOnlyTheCursor) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(10, 3);
  std::string out;
  paint_terminal(painter, grid, TerminalCursor{true, 0, 0}, out);
  out.clear();
  paint_terminal(painter, grid, TerminalCursor{true, 1, 4}, out);
  // The whole string is compared, so a stray cell or colour would fail. Row 1, column 4 becomes
  // 2;5 because terminal positions start at 1.
  EXPECT_EQ(out, "\x1b[?2026h\x1b[2;5H\x1b[?25h\x1b[?2026l");
  out.clear();
  paint_terminal(painter, grid, TerminalCursor{false, 1, 4}, out);
  // Hiding needs no position, so no move is sent.
  EXPECT_EQ(out, "\x1b[?2026h\x1b[?25l\x1b[?2026l");
}

TEST(TerminalPaint, ANewSizeOrAForgottenScreenIsPaintedWhole) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(4, 2);
  std::string out;
  paint_terminal(painter, grid, TerminalCursor{false, 0, 0}, out);
  // Every cell equals the blank ones already shown, so only the new size can explain all 10 being
  // sent.
  TerminalGrid bigger = blank_grid(5, 2);
  out.clear();
  paint_terminal(painter, bigger, TerminalCursor{false, 0, 0}, out);
  EXPECT_EQ(count(out, " "), 10u);
  // Grid and size stay the same from here, which leaves the forgetting as the sole reason for a
  // full paint.
  forget_terminal_contents(painter);
  out.clear();
  paint_terminal(painter, bigger, TerminalCursor{false, 0, 0}, out);
  EXPECT_EQ(count(out, " "), 10u);
}

TEST(TerminalPaint, AfterAGlyphThatMayBeWideThePositionIsSetAgain) {
  TerminalPainter painter{};
  forget_terminal_contents(painter);
  TerminalGrid grid = blank_grid(3, 1);
  set(grid, 0, 0, U'\u263A', 9, 9, 9);  // smiley: some terminals draw it two cells wide
  set(grid, 0, 1, U'b', 9, 9, 9);
  std::string out;
  paint_terminal(painter, grid, TerminalCursor{false, 0, 0}, out);
  // Without the explicit move to column 2, the "b" would land one cell too far right on a terminal
  // that advanced two cells for the smiley.
  EXPECT_NE(out.find("\xe2\x98\xba\x1b[1;2Hb"), std::string::npos);
}

}  // namespace

// A picture that changed after the last paint waits only for the paint rate, not for the next
// retrace: the second half of a frame that a retrace cut in two is up one paint interval after
// the first half.
TEST(TerminalPaint, AWaitingPicturePaintsAsSoonAsThePaintRateAllows) {
  // The table below holds only for an interval between 20 and 60 ms: one row expects a wake at 20
  // ms to come before the paint, another expects the paint to come before a wake at 60 ms.
  constexpr int64_t INTERVAL = 1'000'000'000 / TERMINAL_PAINTS_PER_SECOND;
  constexpr int64_t LAST = 5'000'000'000;
  struct Case {
    const char* name;
    bool dirty;
    // Both are absolute times on the same nanosecond clock as the last paint, not durations.
    int64_t now, wake;
    int64_t until;
    bool paint;
  };
  const Case cases[] = {
      {"nothing new: sleep to the wake", false, LAST + 1'000'000, LAST + 60'000'000, LAST + 60'000'000, false},
      {"new, allowed before the wake: sleep to then and paint", true, LAST + 1'000'000,
       LAST + 60'000'000, LAST + INTERVAL, true},
      {"new, allowed already: paint now", true, LAST + INTERVAL + 7, LAST + 90'000'000,
       LAST + INTERVAL + 7, true},
      {"new, the wake comes first: the next retrace decides", true, LAST + 1'000'000,
       LAST + 20'000'000, LAST + 20'000'000, false},
      {"a tight poll inside the interval leaves the paint alone", true, LAST + 3'000,
       LAST + 4'000, LAST + 4'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected rule: a new picture may go out at the later of now and LAST + INTERVAL. If that
    // comes before the wake, the sleep ends there with a paint; otherwise it ends at the wake
    // without one.
    const TerminalWaitStep step = plan_terminal_wait(c.dirty, LAST, c.now, c.wake);
    EXPECT_EQ(step.until_ns, c.until);
    EXPECT_EQ(step.paint, c.paint);
  }
}
