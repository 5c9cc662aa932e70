// SPDX-License-Identifier: MIT
#include "devices/terminal/pc_colors.h"

#include <gtest/gtest.h>

namespace {

TEST(PcColors, MapsEachPcColourToTheAnsiColourOfTheSameMeaning) {
  // black, blue, green, cyan, red, magenta, brown (ANSI yellow), white, then the bright forms
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ForegroundSgr(pc), foreground[pc]) << pc;
    EXPECT_EQ(ForegroundSgr(pc + 16), foreground[pc]) << pc + 16;  // blinking
    EXPECT_EQ(BackgroundSgr(pc), foreground[pc] + 10) << pc;
    EXPECT_EQ(Blinks(pc), false);
    EXPECT_EQ(Blinks(pc + 16), true);
  }
}

}  // namespace
