// SPDX-License-Identifier: MIT
#include "screens/letterhead/centring.h"

int CentringColumn(std::size_t length) {
  if (length >= 79) return 1;  // half of 1 or less rounds to column 0 or left of it
  const int difference = 80 - static_cast<int>(length);
  const int column = difference / 2;
  // An odd difference leaves a half: it goes to the even one of column and column + 1.
  return difference % 2 == 0 || column % 2 == 0 ? column : column + 1;
}
