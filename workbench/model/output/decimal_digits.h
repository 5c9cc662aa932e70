// SPDX-License-Identifier: MIT
#pragma once
#include <string>

// The decimal digits of a number as stored, rounded halves away from zero. Both work on the
// exact decimal expansion of the binary value, so a half is decided on its true digits.

// count significant digits of |value| (trailing zeros kept) and the exponent of the first one:
// |value| ~ d.ddd x 10^exponent.
struct SignificantDigits {
  std::string digits;
  int exponent;
};
SignificantDigits RoundSignificant(double value, int count);

// |value| rounded to the given decimals: its integer digits without leading zeros (empty below
// 1) and exactly `decimals` decimal digits.
struct FixedDigits {
  std::string integer;
  std::string fraction;
};
FixedDigits RoundDecimals(double value, int decimals);

// E notation of significant digits: the first digit, a point and the rest if any, E, the
// exponent's sign and at least two exponent digits (1.5E-08, 1E+07, 2.5E+100).
std::string ENotation(const std::string& digits, int exponent);
