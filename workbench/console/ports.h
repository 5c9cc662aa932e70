#pragma once
#include <string>
#include <string_view>

#include "console/keys.h"

// The workbench reaches the keyboard, the clock and the printer only through these ports, so
// tests can put scripted or faulty ones in their place.

class KeyboardPort {
 public:
  virtual ~KeyboardPort() = default;
  // The next keystroke, or one of empty text at once when none waits.
  virtual Keystroke PollKey() = 0;
  // Blocks until a keystroke waits. The real port shows the screen first.
  virtual void WaitForKey() = 0;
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
};
