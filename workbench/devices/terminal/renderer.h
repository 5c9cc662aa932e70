#pragma once
#include <array>
#include <string>
#include <vector>

#include "model/screen/screen.h"

struct TerminalSize {
  int rows;
  int columns;
  bool operator==(const TerminalSize&) const = default;
};

// Turns the screen model into the bytes that show it on an xterm-like terminal. It keeps what
// it drew last, so each frame carries only the cells that changed, colours only where they
// change and cursor moves only where the next cell is not adjacent. The 80x25 grid stands at
// the top-left with the border colour around it; a terminal too small for it gets a notice.
class Renderer {
 public:
  static constexpr int kGridCells = Screen::kRows * Screen::kColumns;

  // colors: how many colours the terminal shows. With fewer than 16 the bright foregrounds
  // are shown bold in their base colour, and bright backgrounds in their base colour.
  explicit Renderer(int colors = 16) : brightColors_(colors >= 16) {}

  // The bytes of the next frame; empty when the terminal already shows the screen.
  std::string Frame(const Screen& screen, TerminalSize size);
  // Forgets what the terminal shows, so the next frame repaints it all.
  void Invalidate() { shown_ = Shown::kNothing; }
  // The bytes that hand the terminal back: default colours and cursor shape, the cursor shown
  // on a fresh line below what was drawn.
  std::string Farewell() const;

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

  bool brightColors_;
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
