// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/ports/keys.h"

// The workbench reaches the keyboard, the clock, the printer and its directory only through these
// ports, so tests can put scripted or faulty ones in their place.

class KeyboardPort {
 public:
  virtual ~KeyboardPort() = default;
  // The next keystroke, or one of empty text at once when none waits.
  virtual Keystroke PollKey() = 0;
  // Blocks until a keystroke waits. The real port shows the screen first.
  virtual void WaitForKey() = 0;
  // The same wait while an entry is being typed, which a port may mark (the web page asks
  // before it is closed while an entry is open).
  virtual void WaitForEntryKey() { WaitForKey(); }
  // Drops every keystroke that waits.
  virtual void Flush() = 0;
};

struct Date {
  int year;
  int month;
  int day;
};

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  // Seconds since midnight, with hundredths.
  virtual float SecondsSinceMidnight() = 0;
  virtual Date Today() = 0;
  // Blocks for about this long without reading keys. The real port shows the screen first.
  virtual void Sleep(double seconds) = 0;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends bytes to the printer, opening it on first use. A device failure raises its error
  // code; the bytes sent before it stay sent.
  virtual void Send(std::string_view bytes) = 0;
  virtual void Close() = 0;
  // The workbench begins and ends each printout (a proposal letter) around its bytes. A printer
  // that keeps a copy of the latest printout takes the printout's bounds from these, never from
  // its form feeds, of which a letterhead item may hold more.
  virtual void BeginPrintout() {}
  virtual void EndPrintout() {}
};

// The five lines of the letterhead.
using LetterheadLines = std::array<std::string, 5>;

// What was read of a file: its bytes, and whether the file went on past them.
struct FileContents {
  std::string bytes;
  bool cut = false;
};

// The directory the workbench was started in, which keeps the letterhead file FILE.DAT.
class DirectoryPort {
 public:
  // Reading FILE.DAT stops after this many bytes, whatever the file is: a letterhead is far
  // smaller.
  static constexpr std::size_t kMostBytesRead = std::size_t{1} << 20;

  virtual ~DirectoryPort() = default;
  // The bytes of FILE.DAT, at most kMostBytesRead of them. A missing file fails with 53.
  virtual FileContents ReadLetterheadBytes() = 0;
  // Replaces FILE.DAT with these bytes whole, or raises the failure and keeps the old file.
  virtual void ReplaceLetterheadBytes(std::string_view bytes) = 0;
};
