// SPDX-License-Identifier: MIT
// Every screen of the workbench, whole: text and colour of all 25x80 cells, the cursor and the
// border, against the pictures kept in golden/.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/driver.h"
#include "golden_screen.h"
#include "screens/menu/main_menu.h"
#include "test_bench.h"

namespace {

const std::filesystem::path kPictures =
    std::filesystem::path(KIT_SOURCE_DIR) / "tests" / "screens" / "golden";

TEST(GoldenScreens, Splash) {
  TestBench bench;
  StartUp(bench.wb);
  ExpectGrid(bench.screen, kPictures / "splash.screen");
}

// Each screen as the keys typed from start-up leave it, waiting for the next key.
TEST(GoldenScreens, EveryScreenWaitingForItsKey) {
  const struct {
    const char* picture;
    const char* keys;
    std::optional<std::string> letterheadFile;
  } cases[] = {
      {"main_menu", "", std::nullopt},
      {"calculation_menu", "c", std::nullopt},
      {"calculation_result", "ct", std::nullopt},
      {"calculation_failure", "s0\rct", std::nullopt},
      {"language_menu", "l", std::nullopt},
      {"language_basic", "lb", std::nullopt},
      {"language_c", "lc", std::nullopt},
      {"language_other", "lo", std::nullopt},
      {"language_efficiency", "lb1", std::nullopt},
      {"people", "m", std::nullopt},
      {"report_entry", "r", std::nullopt},
      {"report_summary", "rNew stock system\r25\r", std::nullopt},
      {"report_customer", "rNew stock system\r25\rpAnn\r", std::nullopt},
      {"help_menu", "h", std::nullopt},
      {"help_page_1", "h1", std::nullopt},
      {"help_page_2", "h2", std::nullopt},
      {"help_page_3", "h3", std::nullopt},
      {"help_page_4", "h4", std::nullopt},
      {"help_page_5", "h5", std::nullopt},
      {"help_page_6", "h6", std::nullopt},
      {"letterhead", "\x13",
       "\"Northwind\",\"1200 Quarry Lane\",\"\",\"Millbrook, OR\",\"555\"\r\n"},
      {"letterhead_update", "\x13y", "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n"},
      {"error_trap", "\x13", "\"only one\"\r\n"},
  };
  for (const auto& c : cases) {
    TestBench bench;
    bench.directory.letterheadFile = c.letterheadFile;
    bench.keyboard.Type(c.keys);
    EXPECT_THROW(RunWorkbench(bench.wb), ScriptEnded) << c.picture;
    ExpectGrid(bench.screen, kPictures / (std::string(c.picture) + ".screen"));
  }
}

}  // namespace
