// SPDX-License-Identifier: MIT
#include "model/console/today_string.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

// The month and day are padded to two digits and the year to four, so year 999 prints as 0999.
TEST(TodayString, MonthDayYearWithLeadingZeros) {
  const struct {
    Date date;
    const char* text;
  } cases[] = {
      {{1988, 3, 7}, "03-07-1988"},
      {{2024, 12, 31}, "12-31-2024"},
      {{999, 1, 1}, "01-01-0999"},
  };
  for (const auto& c : cases) {
    // Each date gets a fresh console, so its clock shows only that date.
    FakeConsole bench;
    bench.clock.date = c.date;
    EXPECT_EQ(TodayString(bench.console), c.text);
  }
}

}  // namespace
