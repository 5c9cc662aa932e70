// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/output/line_output.h"

// One character cell: a code page 437 code and its colours.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 7;  // 0 to 31; 16 to 31 blink
  std::uint8_t background = 0;  // 0 to 7
  bool operator==(const Cell&) const = default;
};

// Where and how the cursor is to be shown on the display.
struct ShownCursor {
  int row;
  int column;  // 1 to 80
  bool visible;
  int shapeStart;
  int shapeStop;
  bool operator==(const ShownCursor&) const = default;
};

// The 25x80 colour text screen as a model: cells, colours, border, cursor and text view, with
// every output rule of the console services. It does no I/O; the terminal shows it.
class Screen : public LineOutput {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPendingColumn = 81;

  Screen();

  // Console services. Bad arguments raise error 5 (Illegal function call).
  void SelectTextScreen();
  void SetWidth(int columns);
  void SetColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt);
  void Locate(std::optional<int> row, std::optional<int> column,
              std::optional<int> visible = std::nullopt,
              std::optional<int> shapeStart = std::nullopt,
              std::optional<int> shapeStop = std::nullopt);
  void ClearView();
  void SetView();
  void SetView(int top, int bottom);
  int CursorColumn() const;

  // LineOutput: the character rule, control codes included, and the new-line rule.
  int Column() const override { return column_; }
  void Put(std::uint8_t code) override;
  void NewLine() override;

  // The line editor shows the cursor in its own shape while it runs.
  void BeginEditing(bool insertMode);
  void EndEditing();

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  std::string RowText(int row) const;  // the codes of one row, for tests
  int CursorRow() const { return row_; }
  int ViewTop() const { return viewTop_; }
  int ViewBottom() const { return viewBottom_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  int Border() const { return border_; }
  bool CursorVisible() const { return visible_; }
  ShownCursor Cursor() const;
  // Counts the bells sounded so far; the terminal rings once for each new one.
  unsigned long BellCount() const { return bells_; }

 private:
  void PutGlyph(std::uint8_t code);
  void ScrollView();
  void FillRow(int row);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool visible_ = false;
  int shapeStart_ = 7;
  int shapeStop_ = 7;
  int viewTop_ = 1;
  int viewBottom_ = 24;
  bool editing_ = false;
  bool insertMode_ = false;
  unsigned long bells_ = 0;
};
