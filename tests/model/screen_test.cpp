// SPDX-License-Identifier: MIT
#include "model/screen/screen.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "model/failure/failure.h"
#include "model/output/print_text.h"

namespace {

// Positive numbers get a leading space and negative ones a "-", both a trailing space; up to seven
// significant digits are shown in full, so 12345678 with eight goes to E notation rounded to
// seven.
TEST(FreeFormNumber, WritesSevenDigitsWithSignPositionAndTrailingSpace) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {8.1f, " 8.1 "},
      {0.34f, " .34 "},
      {1200, " 1200 "},
      {1e7f, " 1E+07 "},
      {-2.5f, "-2.5 "},
      {25, " 25 "},
      {-3, "-3 "},
      {0, " 0 "},
      {1234567, " 1234567 "},
      {12345678, " 1.234568E+07 "},
      {0.0000001f, " .0000001 "},
      {1.5e-8f, " 1.5E-08 "},
      {1.2345e-5f, " 1.2345E-05 "},
      {57.28f, " 57.28 "},
      {3.4e38f, " 3.4E+38 "},
      {1e-30f, " 1E-30 "},
      {999999.94f, " 999999.9 "},
      {9999999.0f, " 9999999 "},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeFormNumber(c.value), c.text) << c.value;
  // Integer arguments take the same form: -32768 gives "-32768 ".
  EXPECT_EQ(FreeFormNumber(-32768), "-32768 ");
  EXPECT_EQ(FreeFormNumber(124), " 124 ");
}

TEST(PrintText, ItemThatWouldPassColumn80StartsOnNextRow) {
  Screen screen;
  screen.Locate(5, 61);
  // The 20 x's from column 61 end in column 80, so the seven cells of " 12345 " cannot fit and
  // start on row 6.
  PrintText(screen, {std::string(20, 'x'), 12345});
  EXPECT_EQ(RowText(screen, 5, 61, 20), std::string(20, 'x'));
  EXPECT_EQ(RowText(screen, 6, 1, 7), " 12345 ");

  screen.Locate(8, 71);
  PrintText(screen, {"0123456789"});  // exactly the 10 free cells
  EXPECT_EQ(RowText(screen, 8, 71, 10), "0123456789");
  screen.Locate(9, 72);
  // From column 72 only nine cells remain for ten characters, so the whole item moves to row 10
  // and row 9's cells stay blank.
  PrintText(screen, {"0123456789"});  // 9 free cells: next row
  EXPECT_EQ(RowText(screen, 10, 1, 10), "0123456789");
  EXPECT_EQ(RowText(screen, 9, 72, 9), std::string(9, ' '));
}

TEST(PrintText, FullRowThenNewLineMovesDownOneRow) {
  Screen screen;
  screen.Locate(3, 1);
  PrintText(screen, {std::string(80, 'a')});
  // After a full row Column() reports the pending column while CursorColumn() reads 1 and the
  // shown cursor stays on column 80.
  EXPECT_EQ(screen.Column(), Screen::kPendingColumn);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.Cursor().column, 80);
  screen.NewLine();
  // NewLine from the pending state moves down one row, not two.
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(PrintText, PendingColumnWrapsBeforeNextGlyph) {
  Screen screen;
  screen.Locate(3, 80);
  PrintText(screen, {"ab"});  // does not fit: new row first
  EXPECT_EQ(RowText(screen, 4, 1, 2), "ab");
  screen.Locate(6, 79);
  PrintText(screen, {"cd"});
  // The pending column counts as 81, so even a one-character item cannot fit and goes to the next
  // row.
  PrintText(screen, {"e"});  // pending counts as column 81
  EXPECT_EQ(RowText(screen, 6, 79, 2), "cd");
  EXPECT_EQ(RowText(screen, 7, 1, 1), "e");
}

TEST(Screen, NewLineOnBottomRowScrollsOnlyTheView) {
  Screen screen;
  screen.Locate(2, 1);
  PrintText(screen, {"above"});
  screen.Locate(25, 1);
  PrintText(screen, {"status"});
  screen.SetView(3, 5);
  // The view holds rows 3 to 5; "four" with its line end scrolls only those rows, leaving rows 2
  // and 25 as they were.
  for (const char* line : {"one", "two", "three"}) PrintText(screen, {line}, LineEnd::kNewLine);
  screen.SetColor(7, 4);
  PrintText(screen, {"four"}, LineEnd::kNewLine);
  EXPECT_EQ(RowText(screen, 2, 1, 5), "above");
  EXPECT_EQ(RowText(screen, 25, 1, 6), "status");
  EXPECT_EQ(RowText(screen, 3, 1, 5), "three");
  EXPECT_EQ(RowText(screen, 4, 1, 4), "four");
  // The row opened by the scroll takes the background colour set before it.
  EXPECT_EQ(screen.At(5, 1).background, 4);
  EXPECT_EQ(screen.CursorRow(), 5);
}

TEST(Screen, ControlCodes) {
  Screen screen;
  screen.SetView(3, 10);
  screen.Locate(4, 3);
  PrintText(screen, {"\t"});
  // A tab from column 3 moves to column 9, the next multiple of 8 plus one.
  EXPECT_EQ(screen.Column(), 9);
  PrintText(screen, {"\a"});
  EXPECT_EQ(screen.BellCount(), 1u);
  EXPECT_EQ(screen.Column(), 9);
  PrintText(screen, {"\x1C\x1C\x1D\x1F\x1F\x1E"});
  // The six cursor codes' net effect is one column right and one row down.
  EXPECT_EQ(screen.Column(), 10);
  EXPECT_EQ(screen.CursorRow(), 5);
  PrintText(screen, {"\x0B"});
  // Code 11 sends the cursor to the top row of the view.
  EXPECT_EQ(screen.CursorRow(), 3);
  PrintText(screen, {"x\ry"});
  EXPECT_EQ(RowText(screen, 4, 1, 1), "y");
  PrintText(screen, {"\x08\x1B"});  // Backspace and Escape are glyphs
  EXPECT_EQ(screen.At(4, 2).code, 8);
  EXPECT_EQ(screen.At(4, 3).code, 27);
  PrintText(screen, {"\x0C"});
  // Code 12 clears the view and returns the cursor to its top row.
  EXPECT_EQ(RowText(screen, 4, 1, 3), "   ");
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(Screen, LocateAndSetViewRejectBadArguments) {
  Screen screen;
  screen.SetView(3, 23);
  // Row 25 may be located outside the view, while rows 24 and 2 fall outside rows 3 to 23 and fail
  // with code 5, as do columns 0 and 81 and the out-of-range extra arguments.
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(25, 1); }), 0);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(24, 1); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(2, 1); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(5, 0); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(5, 81); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(5, 1, 2); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.Locate(5, 1, 1, 32); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.SetView(0, 5); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.SetView(6, 5); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.SetView(1, 26); }), 5);
  EXPECT_EQ(FailureCodeOf([&] { screen.SetWidth(40); }), 5);
}

TEST(Screen, ClearViewAlsoClearsRow25) {
  Screen screen;
  screen.SetView();
  screen.Locate(25, 1);
  PrintText(screen, {"x"});
  screen.Locate(2, 1);
  PrintText(screen, {"kept"});
  screen.SetView(3, 23);
  screen.SetColor(14, 1);
  // ClearView fills row 25 as well as the view with spaces in the current background, leaves row 2
  // alone and puts the cursor on the view's top row.
  screen.ClearView();
  EXPECT_EQ(screen.At(25, 1).code, ' ');
  EXPECT_EQ(screen.At(25, 1).background, 1);
  EXPECT_EQ(RowText(screen, 2, 1, 4), "kept");
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(Screen, EditingShowsCursorInItsOwnShape) {
  Screen screen;
  // The third argument 0 hides the cursor, and 5 and 7 give its shape.
  screen.Locate(13, 43, 0, 5, 7);
  EXPECT_FALSE(screen.Cursor().visible);
  screen.BeginEditing(true);
  // Editing shows the cursor: insert mode starts its shape at 4, overwrite keeps the 5 from
  // Locate, and both keep the end at 7.
  EXPECT_EQ(screen.Cursor(), (ShownCursor{13, 43, true, 4, 7}));
  screen.BeginEditing(false);
  EXPECT_EQ(screen.Cursor(), (ShownCursor{13, 43, true, 5, 7}));
  screen.EndEditing();
  EXPECT_FALSE(screen.Cursor().visible);
}

}  // namespace
