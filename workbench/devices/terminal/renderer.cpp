// SPDX-License-Identifier: MIT
#include "devices/terminal/renderer.h"

#include <algorithm>
#include <sstream>

#include "devices/terminal/pc_colors.h"
#include "text/cp437.h"

namespace {

// The sequences sent, by the documents that define them: ECMA-48 (5th edition, 1991) for CSI
// (5.4), CUP "CSI r;c H" (8.3.21), CHA "CSI c G" (8.3.9), ED "CSI J" (8.3.39), EL "CSI K"
// (8.3.41), SGR "CSI ... m" (8.3.117) and BEL (8.3.3); DEC's VT510 manual for DECTCEM "CSI ? 25
// h/l" (cursor shown or hidden) and DECSCUSR "CSI n SP q" (cursor shape), as xterm's ctlseqs
// ("XTerm Control Sequences") also lists them.
constexpr const char* kCsi = "\x1b[";

// DECSCUSR style of a cursor shape given by its scan lines in an 8-line cell: a shape in the
// lower three lines is an underline; a taller one (the line editor's insert shape, 4 to 7)
// is a block, the nearest a terminal has to a half-cell block. PC cursors blink.
int CursorStyle(int shapeStart) {
  return shapeStart >= 5 ? 3 : 1;
}

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

}  // namespace

std::string Renderer::Frame(const Screen& screen, TerminalSize size) {
  out_.clear();
  for (; bells_ < screen.BellCount(); ++bells_) out_ += '\a';

  if (size.rows < Screen::kRows || size.columns < Screen::kColumns) {
    if (shown_ != Shown::kNotice || size != size_) DrawNotice(size);
    size_ = size;
    return out_;
  }

  const bool repaint = shown_ != Shown::kGrid || size != size_;
  if (repaint) {
    HideCursor();
    ClearAll(screen.Border());
    border_ = screen.Border();
  } else if (screen.Border() != border_) {
    border_ = screen.Border();
    PaintBorder(border_);
  }
  shown_ = Shown::kGrid;
  size_ = size;

  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      Cell& front = front_[(row - 1) * Screen::kColumns + column - 1];
      if (!repaint && cell == front) continue;
      HideCursor();
      DrawCell(row, column, cell);
      front = cell;
    }
  }
  DrawCursor(screen.Cursor());
  return out_;
}

std::string Renderer::Farewell() const {
  std::string out = "\x1b[0m";
  int row = ExitRow(size_);
  bool newLine = false;
  if (shown_ == Shown::kNotice) {
    row = std::min(noticeLines_ + 1, size_.rows);
    newLine = noticeLines_ >= size_.rows;
  } else if (shown_ == Shown::kGrid && size_.rows <= Screen::kRows) {
    // No row below the grid: keep its last row when anything stands there.
    const auto last = front_.end() - Screen::kColumns;
    newLine = std::any_of(last, front_.end(),
                          [](const Cell& cell) { return cell.code != ' ' && cell.code != 0; });
  }
  if (shown_ != Shown::kNothing) out += kCsi + std::to_string(row) + "H";
  if (newLine) out += "\r\n";
  return out + CursorReset();
}

std::string Renderer::CursorReset() const {
  std::string out;
  if (terminal_.hidesCursor) out += "\x1b[?25h";
  if (terminal_.cursorShape) out += "\x1b[0 q";
  return out;
}

int Renderer::ExitRow(TerminalSize size) {
  return std::max(1, std::min(Screen::kRows + 1, size.rows));
}

std::vector<std::string> Renderer::NoticeLines(TerminalSize size) {
  const std::string text =
      "KOVADRIN needs a terminal of at least 80 columns by 25 rows; this one has " +
      std::to_string(size.columns) + " by " + std::to_string(size.rows) +
      ". Please make it larger: until then keys are ignored, and Ctrl-C ends KOVADRIN.";
  // Word wrap to the terminal's width.
  const std::size_t width = static_cast<std::size_t>(std::max(size.columns, 1));
  std::vector<std::string> lines(1);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    std::string& line = lines.back();
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word.substr(0, width);
  }
  return lines;
}

void Renderer::DrawNotice(TerminalSize size) {
  HideCursor();
  out_ += "\x1b[0m\x1b[H\x1b[J";
  pen_ = Pen{};
  penKnown_ = true;
  const std::vector<std::string> lines = NoticeLines(size);
  noticeLines_ = std::min(static_cast<int>(lines.size()), size.rows);
  for (int index = 0; index < noticeLines_; ++index) {
    out_ += kCsi + std::to_string(index + 1) + "H";
    out_ += lines[index];
  }
  row_ = 0;
  shown_ = Shown::kNotice;
}

void Renderer::ClearAll(int background) {
  out_ += "\x1b[0m";
  pen_ = Pen{};
  penKnown_ = true;
  SetPen(Pen{-1, BackgroundColor(background), false, false, false});
  // Erasing fills with the current background, so the whole terminal takes the border colour.
  out_ += "\x1b[H\x1b[J";
  row_ = 1;
  column_ = 1;
}

void Renderer::PaintBorder(int border) {
  Pen pen = pen_;
  pen.background = BackgroundColor(border);
  pen.blink = false;
  SetPen(pen);
  if (size_.columns > Screen::kColumns) {
    for (int row = 1; row <= Screen::kRows; ++row) {
      MoveTo(row, Screen::kColumns + 1);
      out_ += "\x1b[K";
    }
  }
  if (size_.rows > Screen::kRows) {
    MoveTo(Screen::kRows + 1, 1);
    out_ += "\x1b[J";
  }
}

void Renderer::DrawCell(int row, int column, const Cell& cell) {
  MoveTo(row, column);
  SetPen(CellPen(cell));
  AppendGlyph(out_, cell.code);
  // After the last column a terminal waits to wrap; where the cursor is then is not certain.
  column_ = column < Screen::kColumns ? column + 1 : 0;
  if (column_ == 0) row_ = 0;
}

void Renderer::DrawCursor(const ShownCursor& cursor) {
  if (!cursor.visible && terminal_.hidesCursor) {
    HideCursor();
    return;
  }
  // A cursor that cannot be hidden stands where the program's cursor is, shown or not.
  MoveTo(cursor.row, cursor.column);
  if (!cursor.visible) return;
  const int style = CursorStyle(cursor.shapeStart);
  if (terminal_.cursorShape && style != cursorStyle_) {
    out_ += kCsi + std::to_string(style) + " q";
    cursorStyle_ = style;
  }
  if (terminal_.hidesCursor && cursorVisible_ != 1) {
    out_ += "\x1b[?25h";
    cursorVisible_ = 1;
  }
}

void Renderer::HideCursor() {
  if (cursorVisible_ == 0 || !terminal_.hidesCursor) return;
  out_ += "\x1b[?25l";
  cursorVisible_ = 0;
}

void Renderer::MoveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  out_ += kCsi;
  if (row == row_ && terminal_.columnAddress) {
    AppendNumber(out_, column);
    out_ += 'G';
  } else {
    AppendNumber(out_, row);
    out_ += ';';
    AppendNumber(out_, column);
    out_ += 'H';
  }
  row_ = row;
  column_ = column;
}

void Renderer::SetPen(const Pen& pen) {
  std::string parameters;
  const auto add = [&parameters](int value) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(value);
  };
  if (Monochrome()) {
    // The attributes every ANSI terminal knows: all off, then the ones the pen has.
    if (penKnown_ && pen == pen_) return;
    add(0);
    if (pen.bold) add(1);
    if (pen.blink) add(5);
    if (pen.reverse) add(7);
    out_ += kCsi + parameters + 'm';
    pen_ = pen;
    penKnown_ = true;
    return;
  }
  if (!penKnown_) {
    add(0);
    pen_ = Pen{};
  }
  // SGR 39 and 49, the default colours (ECMA-48 8.3.117); a colour in the form the terminal's
  // entry gives: SGR 30-37, 90-97 and 40-47, 100-107 (aixterm's bright forms, as xterm's ctlseqs
  // lists them), or the indexed SGR 38;5;n and 48;5;n (ITU T.416, with semicolons, as xterm
  // and rxvt-unicode read it).
  const auto addColor = [&](int pcColor, bool background) {
    if (pcColor < 0) return add(background ? 49 : 39);
    if (!terminal_.indexedColors)
      return add(background ? BackgroundSgr(pcColor) : ForegroundSgr(pcColor));
    add(background ? 48 : 38);
    add(5);
    add(AnsiColor(pcColor & 15));
  };
  if (pen.foreground != pen_.foreground) addColor(pen.foreground, false);
  if (pen.background != pen_.background) addColor(pen.background, true);
  if (pen.bold != pen_.bold) add(pen.bold ? 1 : 22);
  if (pen.blink != pen_.blink) add(pen.blink ? 5 : 25);
  if (!parameters.empty()) out_ += kCsi + parameters + 'm';
  pen_ = pen;
  penKnown_ = true;
}

Renderer::Pen Renderer::CellPen(const Cell& cell) const {
  const int foreground = cell.foreground & 15;
  const bool blink = Blinks(cell.foreground) && terminal_.blink;
  if (Monochrome()) {
    const bool standsOut = StandsOutWithoutColour(foreground);
    const bool bold = standsOut && terminal_.bold;
    const bool reverse =
        ((standsOut && !terminal_.bold) || (cell.background & 7) != 0) && terminal_.reverse;
    return Pen{-1, -1, blink, bold, reverse};
  }
  if (terminal_.colors >= 16)
    return Pen{foreground, BackgroundColor(cell.background), blink, false, false};
  return Pen{foreground & 7, BackgroundColor(cell.background), blink, foreground >= 8, false};
}

int Renderer::BackgroundColor(int pcColor) const {
  if (Monochrome()) return -1;
  return terminal_.colors >= 16 ? pcColor & 15 : pcColor & 7;
}
