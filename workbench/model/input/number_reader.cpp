// SPDX-License-Identifier: MIT
#include "model/input/number_reader.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Tabs count as blanks as well as spaces, both where the line starts and after the number.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Walks the line from left to right. Peek gives '\0' at the end, so the digit, sign and letter
// tests stop there without their own bounds check. Take does no bounds check, so it is called only
// after Peek has matched a real character.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  char Take() { return text_[at_++]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++at_;
  }
  // Appends the digits that follow to out; returns how many there were.
  int TakeDigits(std::string& out) {
    int count = 0;
    while (IsDigit(Peek())) {
      out += Take();
      ++count;
    }
    return count;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

constexpr NumberReading kRedo{NumberReading::Kind::kRedo, 0};
constexpr NumberReading kOverflow{NumberReading::Kind::kOverflow, 0};

// The value is judged as a double before narrowing, so a value past the float range gives
// kOverflow and never becomes a float infinity: "1E39" reads as 1e39, which is above FLT_MAX.
NumberReading FromDouble(double value) {
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return kOverflow;
  const float rounded = static_cast<float>(value);
  if (std::isinf(rounded)) return kOverflow;
  return {NumberReading::Kind::kNumber, rounded};
}

// &H followed by hexadecimal digits, &O or & followed by octal digits.
NumberReading ReadRadixNumber(Cursor& cursor) {
  // A bare & means octal, so "&17" reads as 1*8+7 = 15, and "&H1F" reads as 31.
  int base = 8;
  if (Upper(cursor.Peek()) == 'H') {
    base = 16;
    cursor.Take();
  } else if (Upper(cursor.Peek()) == 'O') {
    cursor.Take();
  }
  double value = 0;
  int digits = 0;
  for (;;) {
    const char c = Upper(cursor.Peek());
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    // A digit that is too large for the base ends the number. In "&18" the 8 stays unread, and
    // ReadNumber's trailing check then answers kRedo.
    if (digit >= base) break;
    cursor.Take();
    value = value * base + digit;
    ++digits;
  }
  // "&", "&H" or "&O" with no digits after it is typed again, not read as 0.
  if (digits == 0) return kRedo;
  return FromDouble(value);
}

}  // namespace

NumberReading ReadNumber(std::string_view line) {
  Cursor cursor(line);
  cursor.SkipBlanks();
  // An empty or all-blank line is the number 0, not a redo.
  if (cursor.AtEnd()) return {NumberReading::Kind::kNumber, 0};

  NumberReading reading;
  if (cursor.Peek() == '&') {
    cursor.Take();
    reading = ReadRadixNumber(cursor);
  } else {
    std::string number;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') number += cursor.Take();
    int digits = cursor.TakeDigits(number);
    if (cursor.Peek() == '.') {
      number += cursor.Take();
      digits += cursor.TakeDigits(number);
    }
    // The count covers both sides of the point, so ".5" and "5." are numbers, while "-", "." or
    // "+." must be typed again.
    if (digits == 0) return kRedo;
    if (Upper(cursor.Peek()) == 'E' || Upper(cursor.Peek()) == 'D') {
      cursor.Take();
      // A D exponent is written as E so that strtod takes it: "1.5D3" becomes "1.5E3", which is
      // 1500.
      number += 'E';
      if (cursor.Peek() == '+' || cursor.Peek() == '-') number += cursor.Take();
      // An exponent letter with no digits after it, as in "2E" or "2E+", is a redo.
      if (cursor.TakeDigits(number) == 0) return kRedo;
    }
    // errno is cleared so that an ERANGE seen next comes from this strtod call. A result that
    // underflows to zero reads as 0, not as overflow.
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    reading = errno == ERANGE && value != 0 ? kOverflow : FromDouble(value);
  }
  if (reading.kind == NumberReading::Kind::kRedo) return reading;
  cursor.SkipBlanks();
  // Only blanks may follow the number, so "12 3" and "12abc" must be typed again.
  if (!cursor.AtEnd()) return kRedo;
  return reading;
}
