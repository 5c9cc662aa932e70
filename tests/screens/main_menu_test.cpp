// SPDX-License-Identifier: MIT
#include "screens/menu/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.h"
#include "model/failure/failure.h"
#include "model/ports/keys.h"
#include "screens/error_trap/error_trap.h"
#include "test_bench.h"

namespace {

// A start-up after a run begins from the start values again, not from the last run's.
TEST(StartUp, SetsTheStartValues) {
  TestBench bench;
  // The quantities are first filled with other values, so each check below shows that StartUp
  // overwrote them.
  bench.wb.quantities = Quantities{1.5f, 0.5f, 3, 200, 9000};
  bench.wb.LanguageName = "COBOL";
  StartUp(bench.wb);
  EXPECT_EQ(bench.wb.quantities.LanguageConstant, 8.1f);
  EXPECT_EQ(bench.wb.quantities.Efficiency, 0.34f);
  EXPECT_EQ(bench.wb.quantities.People, 1);
  EXPECT_EQ(bench.wb.quantities.ProjectHours, 1);
  EXPECT_EQ(bench.wb.quantities.SourceStatements, 600);
  EXPECT_EQ(bench.wb.LanguageName, "");
}

TEST(StartUp, WritesTitleBottomLineAndSplashThenWaits20Seconds) {
  TestBench bench;
  StartUp(bench.wb);
  const Screen& s = bench.screen;
  EXPECT_EQ(RowText(s, 1, 36, 8), "KOVADRIN");
  EXPECT_EQ(s.At(1, 36).foreground, 14);
  EXPECT_EQ(RowText(s, 2, 26, 27), "A Software Development Tool");
  EXPECT_EQ(s.At(2, 26).foreground, 11);
  EXPECT_EQ(RowText(s, 24, 9, 17), "KOVADRIN Vers 4.1");
  EXPECT_NE(RowText(s, 24, 26, 55), std::string(55, ' '));  // the ownership notice
  // The frame uses the code-page box-drawing corners 218, 191, 192 and 217 and the vertical bar
  // 179.
  EXPECT_EQ(s.At(10, 3).code, 218);
  EXPECT_EQ(s.At(10, 78).code, 191);
  EXPECT_EQ(s.At(21, 3).code, 192);
  EXPECT_EQ(s.At(21, 78).code, 217);
  EXPECT_EQ(s.At(15, 3).foreground, 10);
  EXPECT_EQ(RowText(s, 11, 10, 61),
            "A Tool for Planning or Managing Software Development Projects");
  EXPECT_EQ(s.At(11, 10).foreground, 12);
  EXPECT_EQ(RowText(s, 12, 10, 62), std::string(61, '-') + " ");
  EXPECT_EQ(s.At(12, 10).foreground, 13);
  for (int row : {13, 14, 15, 16}) {
    EXPECT_NE(s.At(row, 5).code, ' ') << row;
    EXPECT_EQ(s.At(row, 5).foreground, 11);
    EXPECT_EQ(RowText(s, row, 78, 3), "\xB3  ");  // the notice stays inside the frame
  }
  for (int row : {18, 20}) {
    EXPECT_NE(s.At(row, 4).code, ' ') << row;
    EXPECT_EQ(s.At(row, 4).foreground, 14);
    EXPECT_EQ(s.At(row, 78).code, 179);
  }
  // The splash pause is measured on the fake clock, so no real time passes.
  EXPECT_DOUBLE_EQ(bench.clock.slept, 20);
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_EQ(s.Foreground(), 14);
  EXPECT_EQ(s.Background(), 0);
  EXPECT_EQ(s.Border(), 1);
}

TEST(TimedPause, PauseBegunBeforeMidnightStillLasts20Seconds) {
  TestBench bench;
  // The clock starts 5 seconds before midnight, and the fake clock wraps seconds at 86400. The
  // pause must still last 20 seconds in total rather than end at the wrap.
  bench.clock.seconds = 86400 - 5;
  TimedPause(bench.console, 20);
  EXPECT_NEAR(bench.clock.slept, 20, 0.01);
}

TEST(MainMenu, DrawsPanelsItemsAndPrompt) {
  TestBench bench;
  StartUp(bench.wb);
  // MainMenu waits on an empty queue after drawing, so the throw marks the moment the prompt is
  // ready.
  EXPECT_THROW(MainMenu(bench.wb), ScriptEnded);
  const Screen& s = bench.screen;
  EXPECT_EQ(RowText(s, 1, 36, 8), "KOVADRIN");  // the title rows stay
  EXPECT_EQ(RowText(s, 24, 9, 8), "KOVADRIN");
  EXPECT_EQ(s.At(3, 10).code, 218);
  // The two panels share column 22, and the right panel is drawn later, so its top-left corner 218
  // replaces the left panel's corner.
  EXPECT_EQ(s.At(3, 22).code, 218);  // the right panel's corners win in the shared column
  EXPECT_EQ(s.At(11, 22).code, 192);
  EXPECT_EQ(s.At(7, 22).code, 179);
  EXPECT_EQ(s.At(3, 68).code, 191);
  EXPECT_EQ(s.At(11, 68).code, 217);
  EXPECT_EQ(s.At(3, 10).foreground, 9);
  EXPECT_EQ(RowText(s, 4, 11, 11), " Language  ");
  EXPECT_EQ(s.At(4, 12).foreground, 14);
  EXPECT_EQ(s.At(4, 13).foreground, 11);
  EXPECT_EQ(RowText(s, 4, 24, 41), "Select a Language and Set your Efficiency");
  EXPECT_EQ(s.At(4, 24).foreground, 12);
  EXPECT_EQ(RowText(s, 10, 11, 5), " Help");
  EXPECT_EQ(RowText(s, 13, 20, 46), "What's Your Pleasure!     <RET> to Exit to DOS");
  EXPECT_EQ(s.Cursor(), (ShownCursor{13, 43, true, 5, 7}));
  EXPECT_EQ(s.ViewTop(), 1);
  EXPECT_EQ(s.ViewBottom(), 25);
}

TEST(MainMenu, DispatchesKeysEitherCase) {
  const struct {
    std::string key;
    Step step;
  } cases[] = {
      {"\r", Step::kEnd},        {"\x13", Step::kLetterhead},    {"l", Step::kLanguage},
      {"M", Step::kPeople},      {"s", Step::kSourceStatements}, {"t", Step::kProjectHours},
      {"c", Step::kCalculation}, {"R", Step::kReport},           {"h", Step::kHelp},
  };
  for (const auto& c : cases) {
    TestBench bench;
    // The letter x, the digit 9 and F1 come before each dispatch key, and the prompt passes over
    // them. Each case then returns the step for its key, in either case.
    bench.keyboard.Type("x9");
    bench.keyboard.Press(key::Extended(key::kF1));
    bench.keyboard.Press(c.key);
    EXPECT_EQ(MainMenuPrompt(bench.wb), c.step) << c.key;
  }
}

TEST(MainMenu, RedrawOnWholeScreenClearsTitleRows) {
  TestBench bench;
  StartUp(bench.wb);
  // With the view set to the whole screen, the redraw's clear also blanks the title on row 1 and
  // the bottom line on row 24.
  bench.screen.SetView();
  EXPECT_THROW(MainMenuRedraw(bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(bench.screen, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(bench.screen, 24, 1, 80), std::string(80, ' '));
}

TEST(Driver, KeysTypedDuringSplashAreKeptAndEnterEnds) {
  TestBench bench;
  // Keys typed during the splash stay queued: "q" is passed over at the prompt and Enter ends the
  // run with 0, after which the printer has been closed.
  bench.keyboard.Type("q\r");
  EXPECT_EQ(RunWorkbench(bench.wb), 0);
  EXPECT_TRUE(bench.printer.closed);
  EXPECT_DOUBLE_EQ(bench.clock.slept, 20);
}

TEST(ErrorTrap, GeneralMessageWithCodeAndLocationThenWait) {
  TestBench bench;
  // The view is rows 3 to 23, with the cursor at row 10, column 35.
  bench.screen.SetView(3, 23);
  bench.screen.Locate(10, 35);
  bench.keyboard.Type(" ");
  EXPECT_EQ(ErrorTrap(bench.wb, Failure{62, 42}), Step::kMainMenu);
  // Each item is tested against the line: " at Line " no longer fits on row 10.
  EXPECT_EQ(RowText(bench.screen, 10, 35, 38), std::string(27, ' ') + "ERR is  62 ");
  EXPECT_EQ(RowText(bench.screen, 11, 1, 13), " at Line  42 ");
  EXPECT_EQ(RowText(bench.screen, 21, 27, 26), "Hit SPACE Bar to Continue!");
}

TEST(ErrorTrap, MessageThatWouldStandUnderTheWaitLineIsScrolledAboveIt) {
  // Each case puts the cursor where the message would begin on or below the wait row 21. The
  // expected rows show the message ending on row 20 instead.
  const std::string message = std::string(27, ' ') + "ERR is  24  at Line  42 ";
  const struct {
    const char* name;
    int viewTop, viewBottom, row, column;
    std::vector<std::string> rows;  // the message's rows after the trap, from row 19
  } cases[] = {
      {"a printout leaves the cursor on the last row of its view", 6, 22, 22, 1, {"", message}},
      {"the cursor on the wait row", 14, 23, 21, 1, {"", message}},
      {"a message that begins on the wait row and goes on below it",
       3,
       23,
       21,
       40,
       {std::string(39, ' ') + std::string(27, ' ') + "ERR is  24 ", " at Line  42 "}},
  };
  for (const auto& c : cases) {
    TestBench bench;
    bench.screen.SetView(c.viewTop, c.viewBottom);
    bench.screen.Locate(c.row, c.column);
    bench.keyboard.Type(" ");
    EXPECT_EQ(ErrorTrap(bench.wb, Failure{24, 42}), Step::kMainMenu);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string shown = bench.screen.RowText(19 + static_cast<int>(i));
      // For an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
      // string is erased and compares equal to "".
      shown.erase(shown.find_last_not_of(' ') + 1);
      std::string expected = c.rows[i];
      expected.erase(expected.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, expected) << c.name << ", row " << 19 + i;
    }
    EXPECT_EQ(RowText(bench.screen, 21, 27, 26), "Hit SPACE Bar to Continue!") << c.name;
  }
}

TEST(ErrorTrap, FailedPrintCopySaysSoAndWhereThePageIs) {
  const struct {
    Failure failure;
    std::string reason;
  } cases[] = {
      {Failure{70, 42, true}, "Permission denied"},
      {Failure{53, 42, true, "DejaVuSansMono.ttf"}, "File not found: DejaVuSansMono.ttf"},
  };
  for (const auto& c : cases) {
    TestBench bench;
    bench.screen.SetView(6, 22);
    bench.screen.Locate(22, 1);
    bench.keyboard.Type(" ");
    EXPECT_EQ(ErrorTrap(bench.wb, c.failure), Step::kMainMenu);
    EXPECT_EQ(RowText(bench.screen, 12, 25, 31), "ERROR --> LPT1.PDF NOT Written!");
    // The reason is padded to 56 columns, so any text left after it would also fail the check.
    EXPECT_EQ(RowText(bench.screen, 13, 25, 56), c.reason + std::string(56 - c.reason.size(), ' '));
    EXPECT_EQ(RowText(bench.screen, 14, 25, 24), "The page is in LPT1.TXT.");
    EXPECT_EQ(RowText(bench.screen, 21, 27, 26), "Hit SPACE Bar to Continue!");
  }
}

TEST(ErrorTrap, DivisionByZeroShowsLanguageMessageFirst) {
  TestBench bench;
  bench.screen.SetView(14, 23);
  bench.keyboard.Type(" ");
  // Code 11 at location 124 first prints the language hint on row 17, then the general message on
  // row 18.
  EXPECT_EQ(ErrorTrap(bench.wb, Failure{11, 124}), Step::kMainMenu);
  EXPECT_EQ(RowText(bench.screen, 17, 5, 57),
            " You must select a Language before Calculating a Constant");
  EXPECT_EQ(RowText(bench.screen, 18, 1, 52), std::string(27, ' ') + "ERR is  11  at Line  124 ");
}

TEST(ErrorTrap, PrinterFaultClearsViewAndShowsPrinterMessage) {
  TestBench bench;
  bench.screen.SetView(6, 22);
  bench.screen.Locate(8, 1);
  // "summary" is printed inside the view so the test can see that the printer fault clears it.
  PrintText(bench.screen, {"summary"});
  bench.keyboard.Type(" ");
  EXPECT_EQ(ErrorTrap(bench.wb, Failure{25, 42}), Step::kMainMenu);
  EXPECT_EQ(RowText(bench.screen, 8, 1, 7), "       ");
  EXPECT_EQ(RowText(bench.screen, 12, 25, 31), "ERROR --> Printer is NOT Ready!");
  EXPECT_EQ(RowText(bench.screen, 21, 27, 26), "Hit SPACE Bar to Continue!");
}

TEST(ErrorTrap, FileCodesReturnAtOnceWithoutMessage) {
  // Codes 53 and 55 return kMainMenu without waiting for a key. No key is queued, so a wait would
  // have thrown ScriptEnded, and row 21 stays blank.
  for (int code : {53, 55}) {
    TestBench bench;
    bench.screen.SetView(3, 23);
    EXPECT_EQ(ErrorTrap(bench.wb, Failure{code, 42}), Step::kMainMenu);
    EXPECT_EQ(RowText(bench.screen, 21, 1, 80), std::string(80, ' '));
  }
}

TEST(ErrorTrap, FailureInsideTrapEndsWorkbenchWithItsTextAndLocation) {
  TestBench bench;
  // WaitForSpace writes on row 21, which a view of rows 5 to 10 does not hold.
  bench.screen.SetView(5, 10);
  // The wait row 21 lies outside the view, so writing there fails inside the trap. That failure,
  // with code 5 at location 2280, comes out in place of the original one.
  const auto failure = FailureOf([&] { ErrorTrap(bench.wb, Failure{62, 42}); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, 5);
  EXPECT_EQ(failure->location, 2280);
}

}  // namespace
