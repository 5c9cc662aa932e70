// SPDX-License-Identifier: MIT
#include "model/input/line_editor.h"

#include <algorithm>
#include <cctype>

#include "model/failure/failure.h"
#include "model/input/number_reader.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"

namespace {

constexpr int kMaxEntry = 255;
constexpr int kTabWidth = 8;

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Edits one line typed at the cursor. The entry is kept as text and drawn from its start cell;
// it may run over several rows and scrolls the text view when it needs a row below it.
class LineEditor {
 public:
  explicit LineEditor(Console& console) : console_(console), screen_(console.screen) {
    if (screen_.Column() == Screen::kPendingColumn) screen_.NewLine();
    startRow_ = screen_.CursorRow();
    startColumn_ = screen_.Column();
  }

  // Reads keys until Enter; leaves the cursor where the editing cursor stood.
  std::string Read() {
    screen_.BeginEditing(false);
    for (;;) {
      const std::string key = WaitForKeystroke(console_, PastedText::kType);
      if (key[0] == key::kEnter) break;
      Handle(key);
      ShowCursor();
    }
    screen_.EndEditing();
    return entry_;
  }

  // Puts the cursor just after the last character of the entry.
  void MoveToEnd() {
    cursor_ = static_cast<int>(entry_.size());
    ShowCursor();
  }

 private:
  void Handle(const std::string& key) {
    const auto code = static_cast<unsigned char>(key[0]);
    if (code == 0) {
      HandleExtended(key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0);
    } else if (code == key::kCtrlC) {
      Break();
    } else if (code == key::kBackspace) {
      if (cursor_ > 0) Erase(--cursor_, 1);
    } else if (code == key::kEscape) {
      insert_ = false;
      Erase(0, static_cast<int>(entry_.size()));
      cursor_ = 0;
    } else if (code == key::kTab) {
      while (Type(' ') && cursor_ % kTabWidth != 0) {
      }
    } else if (code >= 32 && code != 127) {
      Type(static_cast<char>(code));
    } else {
      Bell();
    }
    screen_.BeginEditing(insert_);
  }

  void HandleExtended(int scanCode) {
    const int length = static_cast<int>(entry_.size());
    switch (scanCode) {
      case key::kLeft:
        cursor_ = std::max(cursor_ - 1, 0);
        break;
      case key::kRight:
        cursor_ = std::min(cursor_ + 1, length);
        break;
      case key::kHome:
        cursor_ = 0;
        break;
      case key::kEnd:
        cursor_ = length;
        break;
      case key::kCtrlLeft:
        cursor_ = PreviousWordStart();
        break;
      case key::kCtrlRight:
        cursor_ = NextWordStart();
        break;
      case key::kCtrlEnd:
        Erase(cursor_, length - cursor_);
        break;
      case key::kDelete:
        if (cursor_ < length) Erase(cursor_, 1);
        return;
      case key::kInsert:
        insert_ = !insert_;
        return;
      default:
        Bell();
        return;
    }
    insert_ = false;  // every cursor movement, and Ctrl+End, ends insert mode
  }

  int PreviousWordStart() const {
    int at = cursor_;
    while (at > 0 && !IsWordChar(entry_[at - 1])) --at;
    while (at > 0 && IsWordChar(entry_[at - 1])) --at;
    return at;
  }

  int NextWordStart() const {
    const int length = static_cast<int>(entry_.size());
    int at = cursor_;
    while (at < length && IsWordChar(entry_[at])) ++at;
    while (at < length && !IsWordChar(entry_[at])) ++at;
    return at;
  }

  // Puts a character at the cursor; false, with the bell, when the entry cannot take it.
  bool Type(char c) {
    const bool grows = insert_ || cursor_ == static_cast<int>(entry_.size());
    if (grows && (entry_.size() >= kMaxEntry || !MakeRoomFor(entry_.size() + 1))) {
      Bell();
      return false;
    }
    if (grows) {
      entry_.insert(entry_.begin() + cursor_, c);
    } else {
      entry_[cursor_] = c;
    }
    Draw(cursor_, static_cast<int>(entry_.size()));
    ++cursor_;
    return true;
  }

  void Erase(int from, int count) {
    const int oldLength = static_cast<int>(entry_.size());
    entry_.erase(from, count);
    Draw(from, oldLength);
  }

  // Draws the entry's characters from offset `from` up to `to`, blanks past its end.
  void Draw(int from, int to) {
    for (int at = from; at < to; ++at) {
      const Position cell = At(at);
      screen_.Locate(cell.row, cell.column);
      screen_.Put(at < static_cast<int>(entry_.size()) ? static_cast<std::uint8_t>(entry_[at])
                                                       : std::uint8_t{' '});
    }
  }

  void ShowCursor() {
    const int length = static_cast<int>(entry_.size());
    if (cursor_ == length && length > 0 && (startColumn_ - 1 + length) % Screen::kColumns == 0) {
      // Just after a character in column 80: the cursor is pending there, not on a new row.
      Draw(length - 1, length);
      return;
    }
    if (!MakeRoomFor(cursor_ + 1)) return;
    const Position cell = At(cursor_);
    screen_.Locate(cell.row, cell.column);
  }

  struct Position {
    int row;
    int column;
  };

  Position At(int offset) const {
    const int cell = startColumn_ - 1 + offset;
    return {startRow_ + cell / Screen::kColumns, cell % Screen::kColumns + 1};
  }

  int LastRow() const {
    return startRow_ <= screen_.ViewBottom() ? screen_.ViewBottom() : Screen::kRows;
  }

  // Scrolls the view until the entry's first `cells` cells lie on it; false if they cannot.
  bool MakeRoomFor(std::size_t cells) {
    const int needed = At(static_cast<int>(cells) - 1).row;
    if (needed <= LastRow()) return true;
    if (startRow_ > screen_.ViewBottom() || needed - startRow_ > LastRow() - screen_.ViewTop())
      return false;
    while (At(static_cast<int>(cells) - 1).row > LastRow()) {
      screen_.Locate(LastRow(), 1);
      screen_.NewLine();
      --startRow_;
    }
    return true;
  }

  void Bell() { screen_.Put(7); }

  [[noreturn]] void Break() {
    console_.keyboard.Flush();
    screen_.EndEditing();
    MoveToEnd();
    screen_.NewLine();
    PrintText(screen_, {"*Break*"}, LineEnd::kNewLine);
    throw BreakRequested{};
  }

  Console& console_;
  Screen& screen_;
  std::string entry_;
  int cursor_ = 0;
  bool insert_ = false;
  int startRow_;
  int startColumn_;
};

}  // namespace

float InputValue(Console& console, std::string_view prompt, bool noQuestionMark, bool stayOnLine) {
  Screen& screen = console.screen;
  for (;;) {
    WriteRaw(screen, prompt);
    if (!noQuestionMark) WriteRaw(screen, "? ");
    LineEditor editor(console);
    const std::string line = editor.Read();
    if (!stayOnLine) {
      editor.MoveToEnd();
      screen.NewLine();
    }
    const NumberReading reading = ReadNumber(line);
    if (reading.kind == NumberReading::Kind::kNumber) return reading.value;
    if (reading.kind == NumberReading::Kind::kOverflow) {
      screen.NewLine();
      WriteRaw(screen, "Overflow");
    }
    screen.NewLine();
    WriteRaw(screen, "Redo from start");
    screen.NewLine();
  }
}

std::string InputLine(Console& console, std::string_view prompt) {
  WriteRaw(console.screen, prompt);
  LineEditor editor(console);
  std::string line = editor.Read();
  editor.MoveToEnd();
  console.screen.NewLine();
  return line;
}
