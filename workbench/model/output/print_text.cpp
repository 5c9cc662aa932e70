// SPDX-License-Identifier: MIT
#include "model/output/print_text.h"

#include <cmath>
#include <cstdlib>

#include "model/output/decimal_digits.h"

namespace {

// The line check: an item that would run past column 80 starts on a new line, unless the
// output is in column 1.
void WriteChecked(LineOutput& out, std::string_view text) {
  const int n = static_cast<int>(text.size());
  // At column 75 an 8-character item would end at column 82, so the line ends first. An item wider
  // than 80 at column 1 is written as it is, and the device wraps it.
  if (out.Column() != 1 && out.Column() + n - 1 > LineOutput::kWidth) out.NewLine();
  WriteRaw(out, text);
}

// Texts and numbers go through the line check; a TAB moves the column directly.
struct ItemWriter {
  LineOutput& out;
  void operator()(const std::string& text) const { WriteChecked(out, text); }
  void operator()(float value) const { WriteChecked(out, FreeFormNumber(value)); }
  void operator()(int value) const { WriteChecked(out, FreeFormNumber(value)); }
  void operator()(TabTo tab) const { ApplyTab(out, tab.column); }
};

// The significant digits of |value| rounded to 7 places, without trailing zeros.
SignificantDigits RoundToSevenDigits(float value) {
  // Trailing zeros go, so 2.5 comes back as "25" with exponent 0 rather than "2500000".
  SignificantDigits rounded = RoundSignificant(value, 7);
  while (rounded.digits.size() > 1 && rounded.digits.back() == '0') rounded.digits.pop_back();
  return rounded;
}

}  // namespace

void PrintText(LineOutput& out, std::initializer_list<PrintItem> items, LineEnd end) {
  for (const PrintItem& item : items) std::visit(ItemWriter{out}, item);
  if (end == LineEnd::kNewLine) out.NewLine();
}

void WriteRaw(LineOutput& out, std::string_view text) {
  for (char c : text) out.Put(static_cast<std::uint8_t>(c));
}

void ApplyTab(LineOutput& out, int column) {
  // Columns wrap at 80: TAB(85) goes to column 5, and 0 or less goes to column 1. When the output
  // is already past the target, a new line comes first.
  const int target = (column >= 1 ? column - 1 : 0) % LineOutput::kWidth + 1;
  if (out.Column() > target) out.NewLine();
  while (out.Column() < target) out.Put(' ');
}

std::string FreeFormNumber(float value) {
  // A positive number gets a space where the minus would be, and every number gets a trailing
  // space.
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return " 0 ";
  if (!std::isfinite(value)) return sign + "Inf ";
  const SignificantDigits rounded = RoundToSevenDigits(value);
  const int count = static_cast<int>(rounded.digits.size());
  // The exponent when the digits are read as a whole number.
  const int wholeExponent = rounded.exponent - (count - 1);
  const int digitsBeforePoint = rounded.exponent + 1;
  // 12345678 rounds to "1234568" with exponent 7, which puts 8 digits before the point and gives
  // "1.234568E+07". 1E-08 has whole exponent -8 and gives "1E-08".
  if (std::abs(wholeExponent) > 7 || digitsBeforePoint > 7)
    return sign + ENotation(rounded.digits, rounded.exponent) + " ";
  std::string text;
  if (digitsBeforePoint <= 0) {
    // 0.05 has digits "5" and exponent -2, so one zero follows the point: ".05".
    text = "." + std::string(-digitsBeforePoint, '0') + rounded.digits;
  } else if (digitsBeforePoint >= count) {
    // 1500 has digits "15" and exponent 3, so 4 digits come before the point and two zeros are
    // filled in: "1500".
    text = rounded.digits + std::string(digitsBeforePoint - count, '0');
  } else {
    text = rounded.digits.substr(0, digitsBeforePoint) + "." +
           rounded.digits.substr(digitsBeforePoint);
  }
  return sign + text + " ";
}

std::string FreeFormNumber(int value) {
  // A negative integer already carries its minus from to_string, so it gets no leading space.
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}
