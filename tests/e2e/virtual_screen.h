// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

// A terminal emulator (libvterm, xterm-like) fed with a program's output, read as a user would
// see it. Rows and columns count from 1, as in the workbench.
class VirtualScreen {
 public:
  VirtualScreen(int rows, int columns);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // Interprets bytes the program wrote.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  // Bytes the emulator sends back to the program (answers to queries), taken once.
  std::string TakeReplies();

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // The text of cells as UTF-8, one character per cell (an empty cell reads as a space).
  std::string Text(int row, int column, int length) const;
  std::string RowText(int row) const { return Text(row, 1, columns_); }
  // The character of one cell; a space for an empty one.
  char32_t Glyph(int row, int column) const;

  // Colours of a cell as ANSI palette indices 0 to 15; -1 stands for the terminal's default.
  struct Colors {
    int foreground;
    int background;
    bool blink;
    bool operator==(const Colors&) const = default;
  };
  Colors ColorsAt(int row, int column) const;
  bool BoldAt(int row, int column) const;
  bool ReverseAt(int row, int column) const;

  struct Cursor {
    int row;
    int column;
    bool visible;
    bool blink;
    enum Shape { kBlock = 1, kUnderline = 2, kBar = 3 } shape;
  };
  Cursor CursorState() const;

  int Bells() const { return bells_; }
  // Whether the program ever switched to the alternate screen.
  bool UsedAlternateScreen() const { return usedAlternateScreen_; }
  // The text of the rows scrolled off the top into the scrollback, oldest first, with the
  // blanks at their ends dropped.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

 private:
  static int OnTermProp(int property, void* value, void* user);
  static int OnBell(void* user);
  static int OnScrollOff(int columns, const void* cells, void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermState* state_;
  int rows_;
  int columns_;
  int bells_ = 0;
  bool cursorVisible_ = true;
  bool cursorBlink_ = false;
  int cursorShape_ = 1;
  bool usedAlternateScreen_ = false;
  std::string replies_;
  std::vector<std::string> scrollback_;
};
