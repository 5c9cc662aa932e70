// SPDX-License-Identifier: MIT
#include "model/console/today_string.h"

#include <cstdio>

std::string TodayString(Console& console) {
  const Date today = console.clock.Today();
  char text[32];
  // Fields are zero-padded, and the 32-byte buffer has room even for years above four digits.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}
