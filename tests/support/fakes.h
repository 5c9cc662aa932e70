// SPDX-License-Identifier: MIT
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/console/console.h"
#include "model/failure/failure.h"

// Thrown by the scripted keyboard when a run waits for a key after its script is used up.
struct ScriptEnded {};

// A keyboard that hands out keystrokes from a script.
class ScriptedKeyboard : public KeyboardPort {
 public:
  // Each character of the text is one keystroke.
  void Type(std::string_view text);
  // One keystroke, e.g. key::Extended(key::kLeft).
  void Press(const std::string& keystroke);
  // Each character of the text is one pasted keystroke.
  void Paste(std::string_view text);
  bool Empty() const { return keys_.empty(); }

  Keystroke PollKey() override;
  void WaitForKey() override;
  void Flush() override { keys_.clear(); }

 private:
  std::deque<Keystroke> keys_;
};

// A clock that stands still until the program sleeps; sleeping moves it on.
class FakeClock : public ClockPort {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(seconds); }
  Date Today() override { return date; }
  void Sleep(double duration) override;

  double seconds = 12 * 3600;
  Date date{1988, 3, 7};
  double slept = 0;
};

// A printer that keeps what it is sent, and fails with a code once a byte limit is reached.
class MemoryPrinter : public PrinterPort {
 public:
  void Send(std::string_view bytes) override;
  void Close() override { closed = true; }

  std::string bytes;
  std::optional<std::size_t> failAfter;  // bytes accepted before the failure
  int failureCode = 25;
  bool closed = false;
};

// A directory that keeps FILE.DAT in memory: no file until one is written or given.
class MemoryDirectory : public DirectoryPort {
 public:
  FileContents ReadLetterheadBytes() override;
  void ReplaceLetterheadBytes(std::string_view bytes) override { letterheadFile = bytes; }

  std::optional<std::string> letterheadFile;
};

// A console over fake ports.
struct FakeConsole {
  ScriptedKeyboard keyboard;
  FakeClock clock;
  MemoryPrinter printer;
  MemoryDirectory directory;
  Console console{keyboard, clock, printer, directory};
  Screen& screen = console.screen;
};

// The text of a row from a column on, for compact assertions.
std::string RowText(const Screen& screen, int row, int fromColumn = 1, int length = 80);

// The failure an action raises, if it raises one.
std::optional<Failure> FailureOf(const std::function<void()>& action);
// The code of the failure an action raises, or 0 when it raises none.
int FailureCodeOf(const std::function<void()>& action);
