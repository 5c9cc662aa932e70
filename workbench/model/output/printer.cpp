// SPDX-License-Identifier: MIT
#include "model/output/printer.h"

#include <string>

namespace {
constexpr char kCarriageReturnLineFeed[] = "\r\n";
}

// Code 13 is never sent as it stands but becomes the CR LF line end. A backspace steps the count
// back, never below column 1, and other codes under 32 leave the count as it was.
void PrinterLine::Put(std::uint8_t code) {
  const char byte = static_cast<char>(code);
  if (code == 13) {
    NewLine();
    return;
  }
  port_.Send(std::string_view(&byte, 1));
  if (code == 8) {
    if (column_ > 1) --column_;
  } else if (code >= 32) {
    if (++column_ > kWidth) NewLine();  // the line ends by itself after its 80th character
  }
}

// Every line end restarts the 80-column count at 1.
void PrinterLine::NewLine() {
  port_.Send(kCarriageReturnLineFeed);
  column_ = 1;
}

void PrinterOutput(PrinterLine& printer, std::initializer_list<PrintItem> items, LineEnd end) {
  PrintText(printer, items, end);
}
