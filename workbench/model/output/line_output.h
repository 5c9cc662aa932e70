// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// A device that takes characters on 80-column lines: the screen or the printer line.
// The print services (PrintText, PrintUsing, TabTo) write through this, so each rule that
// depends on the column is written once for both devices.
class LineOutput {
 public:
  static constexpr int kWidth = 80;

  virtual ~LineOutput() = default;
  // The output column, 1 to 80, or 81 on the screen while the cursor is pending past column 80.
  virtual int Column() const = 0;
  // Writes one character by the device's own character rules.
  virtual void Put(std::uint8_t code) = 0;
  // Starts a new line.
  virtual void NewLine() = 0;
};
