// SPDX-License-Identifier: MIT
// Arbitrary key streams into the line editor and the "*" text field: the cursor always stays on
// the screen, an entry never exceeds 255 characters, and the text field shows exactly the text
// it returns.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/console/console.h"
#include "model/failure/failure.h"
#include "model/input/line_editor.h"
#include "screens/entry/entry.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckCursor(const Screen& screen) {
  const ShownCursor cursor = screen.Cursor();
  Check(cursor.row >= 1 && cursor.row <= 25 && cursor.column >= 1 && cursor.column <= 80);
}

// Bytes become keystrokes: code 0 and the next byte make an extended key. The stream ends
// with Enter, as many times as the program asks.
class FuzzKeyboard : public KeyboardPort {
 public:
  FuzzKeyboard(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void Watch(const Screen& screen) { screen_ = &screen; }

  Keystroke PollKey() override {
    CheckCursor(*screen_);
    if (at_ >= size_) return {"\r"};
    const char c = static_cast<char>(data_[at_++]);
    if (c != 0 || at_ >= size_) return {std::string(1, c)};
    return {std::string{'\0', static_cast<char>(data_[at_++])}};
  }
  void WaitForKey() override {}
  void Flush() override { at_ = size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  const Screen* screen_ = nullptr;
};

class StillClock : public ClockPort {
 public:
  float SecondsSinceMidnight() override { return 0; }
  Date Today() override { return {2000, 1, 1}; }
  void Sleep(double) override {}
};

class NoPrinter : public PrinterPort {
 public:
  void Send(std::string_view) override {}
  void Close() override {}
};

// The line editor never reaches the directory.
class NoDirectory : public DirectoryPort {
 public:
  FileContents ReadLetterheadBytes() override { std::abort(); }
  void ReplaceLetterheadBytes(std::string_view) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  FuzzKeyboard keyboard(data + 4, size - 4);
  StillClock clock;
  NoPrinter printer;
  NoDirectory directory;
  Console console(keyboard, clock, printer, directory);
  Screen& screen = console.screen;
  keyboard.Watch(screen);
  screen.SetView(3, 23);
  const int row = 3 + data[1] % 21;
  const int column = 1 + data[2] % 80;
  try {
    switch (data[0] % 3) {
      case 0:
        screen.Locate(row, column);
        Check(InputLine(console, "").size() <= 255);
        break;
      case 1:
        screen.Locate(row, column);
        Check(std::isfinite(InputValue(console, "", true, true)));
        break;
      default: {
        const int fieldRow = 3 + data[1] % 20;  // fields sit above the view's last row
        const int length = 1 + data[3] % 70;
        if (column + length > 79) return 0;
        const std::string text = EnterText(console, fieldRow, column, length);
        Check(static_cast<int>(text.size()) <= length);
        for (int i = 0; i < length; ++i) {
          const std::uint8_t shown = screen.At(fieldRow, column + i).code;
          const bool typed = i < static_cast<int>(text.size());
          Check(shown == (typed ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{'*'}));
        }
        for (char c : text) Check(c >= 32 && c <= 122);
        break;
      }
    }
  } catch (const BreakRequested&) {
  }
  CheckCursor(screen);
  return 0;
}
