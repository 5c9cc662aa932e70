// SPDX-License-Identifier: MIT
#include "model/screen/screen.h"

#include <algorithm>

#include "model/failure/failure.h"

namespace {

// Any failed check raises Illegal function call before the caller changes any state.
void Require(bool condition) {
  if (!condition) Fail(error::kIllegalFunctionCall);
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

}  // namespace

Screen::Screen() {
  for (int row = 1; row <= kRows; ++row) FillRow(row);
}

void Screen::SelectTextScreen() {
  // The screen starts in the 80x25 text mode, so it is always already selected.
}

// Only the 80-column width is accepted; any other width fails and nothing changes.
void Screen::SetWidth(int columns) {
  Require(columns == kColumns);
}

void Screen::SetColor(std::optional<int> foreground, std::optional<int> background,
                      std::optional<int> border) {
  // All three are checked before any is stored. A bad border, for example, leaves the foreground
  // and background unchanged too. Foregrounds 16 to 31 are the blinking ones.
  Require(!foreground || InRange(*foreground, 0, 31));
  Require(!background || InRange(*background, 0, 7));
  Require(!border || InRange(*border, 0, 15));
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  if (border) border_ = *border;
}

void Screen::Locate(std::optional<int> row, std::optional<int> column, std::optional<int> visible,
                    std::optional<int> shapeStart, std::optional<int> shapeStop) {
  // Row 25 is always allowed, even outside the view; any other row must lie within the view.
  Require(!row || *row == kRows || InRange(*row, viewTop_, viewBottom_));
  Require(!column || InRange(*column, 1, kColumns));
  Require(!visible || InRange(*visible, 0, 1));
  Require(!shapeStart || InRange(*shapeStart, 0, 31));
  Require(!shapeStop || InRange(*shapeStop, 0, 31));
  if (row) row_ = *row;
  if (column) column_ = *column;
  if (visible) visible_ = *visible == 1;
  // A start given alone makes a one-line shape: a start of 7 gives 7 to 7.
  if (shapeStart) {
    shapeStart_ = *shapeStart;
    shapeStop_ = shapeStop.value_or(*shapeStart);
  } else if (shapeStop) {
    shapeStop_ = *shapeStop;
  }
}

// Row 25 is blanked as well, even when it lies outside the view.
void Screen::ClearView() {
  for (int row = viewTop_; row <= viewBottom_; ++row) FillRow(row);
  FillRow(kRows);
  row_ = viewTop_;
  column_ = 1;
}

void Screen::SetView() {
  SetView(1, kRows);
}

void Screen::SetView(int top, int bottom) {
  Require(top >= 1 && top <= bottom && bottom <= kRows);
  viewTop_ = top;
  viewBottom_ = bottom;
  row_ = top;
  column_ = 1;
}

// The pending column 81 means the next glyph goes to the next line, so it reads as column 1.
int Screen::CursorColumn() const {
  return column_ == kPendingColumn ? 1 : column_;
}

void Screen::Put(std::uint8_t code) {
  switch (code) {
    case 7:
      ++bells_;
      break;
    case 9:
      // At least one blank is always written. From column 3, blanks fill columns 3 to 8 and the
      // cursor stops at 9. From column 9, it runs on to 17.
      do PutGlyph(' ');
      while ((column_ - 1) % 8 != 0);
      break;
    case 10:
    case 13:
      NewLine();
      break;
    case 11:
      row_ = viewTop_;
      column_ = 1;
      break;
    case 12:
      ClearView();
      break;
    case 28:
      column_ = std::min(column_ + 1, kColumns);
      break;
    case 29:
      // A pending column counts as 80 here, so it moves to 79.
      column_ = std::max(std::min(column_, kColumns) - 1, 1);
      break;
    case 30:
      // Up and down move only within the view. From row 25 outside the view, neither moves.
      if (row_ > viewTop_ && row_ <= viewBottom_) --row_;
      break;
    case 31:
      if (row_ >= viewTop_ && row_ < viewBottom_) ++row_;
      break;
    default:
      PutGlyph(code);
      break;
  }
}

void Screen::PutGlyph(std::uint8_t code) {
  // The wrap is delayed until the next glyph. Writing column 80 only leaves the column pending at
  // 81, so the bottom-right cell can be written without scrolling.
  if (column_ == kPendingColumn) NewLine();
  cells_[row_ - 1][column_ - 1] =
      Cell{code, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  ++column_;
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ == viewBottom_ || row_ == kRows) {
    // On the last row of the view, or on row 25 outside it, the view scrolls up by one.
    ScrollView();
    // From row 25 outside the view, the cursor lands on the view's last row, which is 24 with the
    // default view.
    row_ = viewBottom_;
  } else {
    ++row_;
  }
}

void Screen::ScrollView() {
  // Rows outside the view stay as they are.
  for (int row = viewTop_; row < viewBottom_; ++row) cells_[row - 1] = cells_[row];
  FillRow(viewBottom_);
}

// Blanks take the current colours, so a clear after SetColor paints the new background.
void Screen::FillRow(int row) {
  cells_[row - 1].fill(
      Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)});
}

void Screen::BeginEditing(bool insertMode) {
  editing_ = true;
  insertMode_ = insertMode;
}

void Screen::EndEditing() {
  editing_ = false;
  insertMode_ = false;
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text += static_cast<char>(cell.code);
  return text;
}

ShownCursor Screen::Cursor() const {
  // A pending column is shown at 80. While editing, the cursor is shown whatever Locate set, and
  // insert mode uses shape 4 to 7.
  ShownCursor cursor{row_, std::min(column_, kColumns), visible_, shapeStart_, shapeStop_};
  if (editing_) {
    cursor.visible = true;
    if (insertMode_) {
      cursor.shapeStart = 4;
      cursor.shapeStop = 7;
    }
  }
  return cursor;
}
