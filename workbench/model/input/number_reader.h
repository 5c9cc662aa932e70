// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

// What a typed line reads as: a number, something to be typed again, or a number too large
// for single precision.
struct NumberReading {
  enum class Kind { kNumber, kRedo, kOverflow };
  Kind kind;
  float value;
};

// Reads a whole typed line as one number: blanks, an optional sign, digits with an optional
// point and exponent (E or D), or &H hexadecimal and &O or & octal; blanks only give 0.
NumberReading ReadNumber(std::string_view line);
