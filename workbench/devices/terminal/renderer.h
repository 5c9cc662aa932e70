// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <string>
#include <vector>

#include "devices/terminal/terminfo.h"
#include "model/screen/screen.h"

struct TerminalSize {
  int rows;
  int columns;
  bool operator==(const TerminalSize&) const = default;
};

// Turns the screen model into the bytes that show it on an ANSI terminal. It keeps what it
// drew last, so each frame carries only the cells that changed, colours only where they change
// and cursor moves only where the next cell is not adjacent. The 80x25 grid stands at the
// top-left with the border colour around it; a terminal too small for it gets a notice.
//
// It sends only what the terminal has, colours in the form its entry gives: with fewer than 16
// colours the bright foregrounds are bold in their base colour and bright backgrounds their
// base colour; without colours, the cells that colour set apart stand out in bold (or reverse,
// where there is no bold), and a coloured background is reverse. Without a column move, a
// cursor shape or a way to hide the cursor it does without them.
class Renderer {
 public:
  static constexpr int kGridCells = Screen::kRows * Screen::kColumns;

  explicit Renderer(const TerminalCapabilities& terminal = TerminalCapabilities{})
      : terminal_(terminal) {}

  // The bytes of the next frame; empty when the terminal already shows the screen.
  std::string Frame(const Screen& screen, TerminalSize size);
  // Forgets what the terminal shows, so the next frame repaints it all.
  void Invalidate() { shown_ = Shown::kNothing; }
  // The bytes that hand the terminal back: default colours and cursor shape, the cursor shown
  // on a fresh line below what was drawn.
  std::string Farewell() const;
  // The bytes that show the cursor again in the terminal's own shape (part of Farewell).
  std::string CursorReset() const;

  // The row below the grid where the cursor goes at the end (the last row when there is none).
  static int ExitRow(TerminalSize size);
  // The notice shown while the terminal is too small, wrapped to its width.
  static std::vector<std::string> NoticeLines(TerminalSize size);

 private:
  enum class Shown { kNothing, kGrid, kNotice };
  struct Pen {
    int foreground = -1;  // -1: the terminal's default
    int background = -1;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
  };

  void DrawNotice(TerminalSize size);
  void ClearAll(int background);
  void PaintBorder(int border);
  void DrawCell(int row, int column, const Cell& cell);
  void DrawCursor(const ShownCursor& cursor);
  void HideCursor();
  void MoveTo(int row, int column);
  void SetPen(const Pen& pen);
  Pen CellPen(const Cell& cell) const;
  int BackgroundColor(int pcColor) const;

  bool Monochrome() const { return terminal_.colors < 8; }

  TerminalCapabilities terminal_;
  std::string out_;
  Shown shown_ = Shown::kNothing;
  TerminalSize size_{0, 0};
  std::array<Cell, kGridCells> front_{};
  int border_ = 0;
  unsigned long bells_ = 0;
  // What the terminal is known to be in; unknown right after start-up or a repaint.
  Pen pen_;
  bool penKnown_ = false;
  int row_ = 0;  // 0: position unknown
  int column_ = 0;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;
  int noticeLines_ = 0;
};
