// SPDX-License-Identifier: MIT
#include "model/output/decimal_digits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Adds one to the last digit of a decimal digit string; true when the carry ran out of digits
// (so 999 became 000 and a leading 1 is owed).
bool IncrementDigits(std::string& digits) {
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

SignificantDigits RoundSignificant(double value, int count) {
  // glibc prints the exact decimal expansion of the binary value; a double has at most 767
  // significant digits, so 780 places leave the digits read here untouched by its rounding.
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.780e", std::fabs(value));
  std::string mantissa;
  const char* p = exact;
  for (; *p != 'e'; ++p)
    if (*p != '.') mantissa += *p;
  int exponent = std::atoi(p + 1);
  std::string digits = mantissa.substr(0, count);
  if (mantissa[count] >= '5' && IncrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  return {digits, exponent};
}

FixedDigits RoundDecimals(double value, int decimals) {
  // With 1100 places the expansion of any double is exact (it has at most 1074), so the digit
  // after the last decimal kept decides the half.
  char exact[1500];
  std::snprintf(exact, sizeof exact, "%.1100f", std::fabs(value));
  const std::string text(exact);
  const auto point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, decimals);
  if (text[point + 1 + decimals] >= '5' && IncrementDigits(digits)) digits.insert(0, "1");
  FixedDigits fixed{digits.substr(0, digits.size() - decimals),
                    digits.substr(digits.size() - decimals)};
  const auto first = fixed.integer.find_first_not_of('0');
  fixed.integer.erase(0, first == std::string::npos ? fixed.integer.size() : first);
  return fixed;
}

std::string ENotation(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + tail;
}
