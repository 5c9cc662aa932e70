// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "model/output/line_output.h"
#include "model/output/print_text.h"
#include "model/ports/ports.h"

// The printer line: a column counter of its own over the printer port, 80 columns wide, CR LF
// line ends, and the automatic line end after the 80th printable character.
class PrinterLine : public LineOutput {
 public:
  explicit PrinterLine(PrinterPort& port) : port_(port) {}

  int Column() const override { return column_; }
  void Put(std::uint8_t code) override;
  void NewLine() override;
  PrinterPort& Port() { return port_; }

 private:
  PrinterPort& port_;
  int column_ = 1;
};

// One printer statement of text, number and TabTo items. The mask form of a printer statement
// is PrintUsing on the printer line.
void PrinterOutput(PrinterLine& printer, std::initializer_list<PrintItem> items,
                   LineEnd end = LineEnd::kStay);
