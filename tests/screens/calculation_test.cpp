// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/driver.h"
#include "model/failure/failure.h"
#include "model/ports/keys.h"
#include "screens/equation/calculation_screen.h"
#include "screens/error_trap/error_trap.h"
#include "screens/menu/main_menu.h"
#include "test_bench.h"

namespace {

// Starts the workbench and chooses the calculation screen at the main menu.
void OpenCalculation(TestBench& bench) {
  // StartUp runs first, then MainMenu reads the typed "c" and must report the calculation step.
  StartUp(bench.wb);
  bench.keyboard.Type("c");
  // A fatal assertion in a void helper returns only from the helper, so a test that calls it goes
  // on running.
  ASSERT_EQ(MainMenu(bench.wb), Step::kCalculation);
}

// Each test here starts on the calculation screen with the start-up values and shares a single
// bench.
class CalculationScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenCalculation(bench_); }
  // Runs the screen until its keys are used up.
  void Run(std::string_view keys) {
    keyboard_.Type(keys);
    // The screen loops on keys until the scripted keyboard runs dry and throws ScriptEnded, so the
    // screen is left as the last key made it; Run may be called again on the same workbench.
    EXPECT_THROW(CalculationScreen(wb_), ScriptEnded);
  }
  // Columns 3 to 66 span the result line up to the last cell of the statements field.
  std::string Row16() const { return RowText(screen_, 16, 3, 64); }

  TestBench bench_;
  // These references are declared after bench_ and so are bound once it is built, because members
  // are initialised in declaration order.
  Workbench& wb_ = bench_.wb;
  Screen& screen_ = bench_.screen;
  ScriptedKeyboard& keyboard_ = bench_.keyboard;
};

TEST_F(CalculationScreenTest, MenuPromptAndCursorUnderTheMainMenu) {
  Run("");
  const struct {
    int row;
    const char* text;
  } menu[] = {
      {18, "C - Constant for Language used"}, {19, "E - Efficiency at Language used"},
      {20, "M - Manhours, # of People"},      {21, "S - Source Statements"},
      {22, "T - Time to write program"},
  };
  for (const auto& item : menu) {
    // The label is padded to 31 cells and cut, so the rest of the menu field must be blank.
    EXPECT_EQ(RowText(screen_, item.row, 40, 31),
              std::string(item.text).append(31, ' ').substr(0, 31));
    // The letter in column 40 is drawn in colour 14 and the rest of the label in colour 11.
    EXPECT_EQ(screen_.At(item.row, 40).foreground, 14);
    EXPECT_EQ(screen_.At(item.row, 41).foreground, 11);
  }
  EXPECT_EQ(RowText(screen_, 20, 1, 38), " What to Calculate?     <RET> to Menu ");
  EXPECT_EQ(screen_.At(20, 2).foreground, 14);
  EXPECT_EQ(screen_.Cursor(), (ShownCursor{20, 22, true, 5, 7}));
  EXPECT_EQ(RowText(screen_, 13, 20, 21), "What's Your Pleasure!");  // the main menu stays
  EXPECT_EQ(RowText(screen_, 4, 11, 9), " Language");
  // No result appears until a key has been solved.
  EXPECT_EQ(RowText(screen_, 16, 1, 80), std::string(80, ' '));  // nothing shown before a key
}

// Row 16 from column 3 when every value fits: name 4-11, constant 15-18, efficiency 22-25,
// percentage 27-30, people 36-41, hours 49-54, statements 61-66.
std::string ResultLine(const char* name, const char* constant, const char* efficiency,
                       const char* percent, const char* people, const char* hours,
                       const char* statements) {
  // People and hours are six cells wide with one decimal, and statements are six whole digits, so
  // 17345.96 shows as " 17346".
  return std::string(" ") + name + "/  " + constant + " / " + efficiency + "(" + percent + "%)   " +
         people + "       " + hours + "      " + statements;
}

// Upper and lower case give the same result; "s" computes 2.754 and shows "     3". A figure too
// wide for its field, such as 74.07 efficiency, is printed with a leading "%" and pushes the rest
// of the line right, so those rows are spelled out. "x" only redraws the line.
TEST(CalculationScreen, ResultLineForEachKey) {
  const struct {
    const char* keys;
    std::string row16;
    // This member pointer names the quantity the key should overwrite; nullptr means nothing is
    // checked.
    float Quantities::*changed;
    double value;
  } cases[] = {
      {"T", ResultLine("        ", "8.10", "0.34", "34.0", "   1.0", "  57.3", "   600"),
       &Quantities::ProjectHours, 57.28},
      {"t", ResultLine("        ", "8.10", "0.34", "34.0", "   1.0", "  57.3", "   600"),
       &Quantities::ProjectHours, 57.28},
      {"s", ResultLine("        ", "8.10", "0.34", "34.0", "   1.0", "   1.0", "     3"),
       &Quantities::SourceStatements, 2.754},
      {"E",
       " " + std::string(8, ' ') + "/  8.10 / %74.07(%7407.4%)      1.0          1.0" +
           "         600",
       &Quantities::Efficiency, 74.07},
      {"c",
       " " + std::string(8, ' ') + "/  %1764.71 / 0.34(34.0%)      1.0          1.0" +
           "         600",
       &Quantities::LanguageConstant, 1764.71},
      {"x", ResultLine("        ", "8.10", "0.34", "34.0", "   1.0", "   1.0", "   600"), nullptr,
       0},
  };
  for (const auto& c : cases) {
    TestBench bench;
    OpenCalculation(bench);
    bench.keyboard.Type(c.keys);
    EXPECT_THROW(CalculationScreen(bench.wb), ScriptEnded);
    EXPECT_EQ(RowText(bench.screen, 16, 3, static_cast<int>(c.row16.size())), c.row16) << c.keys;
    const int end = 3 + static_cast<int>(c.row16.size());  // the rest of the row stays blank
    // Column 80 ends the row, so 81 - end cells after the line must stay blank.
    EXPECT_EQ(RowText(bench.screen, 16, end, 81 - end), std::string(81 - end, ' ')) << c.keys;
    if (c.changed != nullptr) {
      EXPECT_NEAR(bench.wb.quantities.*c.changed, c.value, 0.005) << c.keys;
    }
  }
}

TEST_F(CalculationScreenTest, HeaderRowsLineUpWithTheColumns) {
  Run("T");
  EXPECT_EQ(RowText(screen_, 14, 34, 44), " Man Hours     Total Time  Source Statements");
  EXPECT_EQ(RowText(screen_, 15, 4, 72),
            "Language/Constant/Efficiency   # of People      Hours      Lines of Code");
  EXPECT_EQ(screen_.At(14, 35).foreground, 12);
  EXPECT_EQ(screen_.At(15, 4).foreground, 12);
  // Every cell of the result line from column 3 to column 66 is drawn in colour 15, spaces
  // included.
  for (int column = 3; column <= 66; ++column) EXPECT_EQ(screen_.At(16, column).foreground, 15);
  // "Man Hours" and "# of People" over the people, "Total Time" and "Hours" over the hours,
  // "Source Statements" and "Lines of Code" over the statements.
  EXPECT_EQ(RowText(screen_, 16, 36, 6), "   1.0");
  EXPECT_EQ(RowText(screen_, 14, 35, 9), "Man Hours");
  EXPECT_EQ(RowText(screen_, 15, 35, 11), "# of People");
  EXPECT_EQ(RowText(screen_, 16, 49, 6), "  57.3");
  EXPECT_EQ(RowText(screen_, 14, 49, 10), "Total Time");
  EXPECT_EQ(RowText(screen_, 15, 52, 5), "Hours");
  EXPECT_EQ(RowText(screen_, 16, 61, 6), "   600");
  EXPECT_EQ(RowText(screen_, 14, 61, 17), "Source Statements");
  EXPECT_EQ(RowText(screen_, 15, 63, 13), "Lines of Code");
  // After each result the menu and prompt are written again and the cursor waits.
  EXPECT_EQ(RowText(screen_, 22, 40, 1), "T");
  EXPECT_EQ(screen_.Cursor(), (ShownCursor{20, 22, true, 5, 7}));
}

// Solving S from the worked values gives 17346 statements. Hours are then spoiled to 1 and people
// to 7, and T and M each bring their own value back.
TEST_F(CalculationScreenTest, WorkedFiguresSolveBackAndForth) {
  wb_.quantities = {7.1f, 0.5f, 2, 500, 600};
  // The name field holds 8 cells, so "LATTICE C" shows as "LATTICE ".
  wb_.LanguageName = "LATTICE C";
  Run("S");
  EXPECT_EQ(Row16(), ResultLine("LATTICE ", "7.10", "0.50", "50.0", "   2.0", " 500.0", " 17346"));
  wb_.quantities.ProjectHours = 1;
  Run("T");
  EXPECT_EQ(Row16(), ResultLine("LATTICE ", "7.10", "0.50", "50.0", "   2.0", " 500.0", " 17346"));
  wb_.quantities.People = 7;
  Run("M");
  EXPECT_EQ(Row16(), ResultLine("LATTICE ", "7.10", "0.50", "50.0", "   2.0", " 500.0", " 17346"));
  // The check uses near rather than equal because the round trip runs in single precision.
  EXPECT_NEAR(wb_.quantities.People, 2, 0.0001);
  EXPECT_NEAR(wb_.quantities.ProjectHours, 500, 0.001);
}

TEST_F(CalculationScreenTest, ShorterLineLeavesNothingOfTheWiderOneBefore) {
  wb_.quantities = Quantities{};
  wb_.quantities.SourceStatements = 1e9f;  // "%1000000000" runs past column 66
  // "?" solves nothing; it only redraws the result line.
  Run("?");
  EXPECT_NE(RowText(screen_, 16, 67, 14), std::string(14, ' '));
  wb_.quantities.SourceStatements = 5000;
  Run("?");
  // The narrower line must blank columns 67 to 80, which the wider line had filled.
  EXPECT_EQ(RowText(screen_, 16, 61, 20), "  5000" + std::string(14, ' '));
}

TEST_F(CalculationScreenTest, OtherKeysChangeNothing) {
  wb_.quantities = {7.1f, 0.5f, 2, 500, 600};
  // The extended key is pressed before the typed keys, so it is struck first.
  keyboard_.Press(key::Extended(key::kF1));
  Run("?1 ");
  EXPECT_EQ(wb_.quantities.SourceStatements, 600);
  EXPECT_EQ(wb_.quantities.ProjectHours, 500);
  EXPECT_EQ(Row16(), ResultLine("        ", "7.10", "0.50", "50.0", "   2.0", " 500.0", "   600"));
}

TEST_F(CalculationScreenTest, EnterClearsTheWorkAreaAndReturnsToThePrompt) {
  keyboard_.Type("T\r");
  // Enter leaves the screen with the main-menu prompt as the next step instead of throwing
  // ScriptEnded.
  EXPECT_EQ(CalculationScreen(wb_), Step::kMainMenuPrompt);
  for (int row = 14; row <= 23; ++row)
    EXPECT_EQ(RowText(screen_, row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(screen_, 13, 20, 21), "What's Your Pleasure!");
  // The panel cell is kept, which shows that only rows 14 to 23 were cleared.
  EXPECT_EQ(screen_.At(11, 10).code, 192);  // the panels stay
  // A result solved before Enter is kept.
  EXPECT_NEAR(wb_.quantities.ProjectHours, 57.28, 0.005);
}

// The screen with the error trap behind it, as the driver runs them.
Step RunTrapped(Workbench& wb) {
  // A Failure thrown while solving leaves CalculationScreen and goes to ErrorTrap, whose returned
  // step stands in for the screen's own.
  try {
    return CalculationScreen(wb);
  } catch (const Failure& failure) {
    return ErrorTrap(wb, failure);
  }
}

// With efficiency at 0, "C" raises code 11 at 124 and the trap shows its language message. The
// space then leaves the trap for the main menu, and the constant stays 8.1 because the solver
// threw before anything was stored.
TEST_F(CalculationScreenTest, ZeroDivisorShowsLanguageMessageAndKeepsTheQuantity) {
  wb_.quantities.Efficiency = 0;
  keyboard_.Type("C ");
  EXPECT_EQ(RunTrapped(wb_), Step::kMainMenu);
  EXPECT_EQ(RowText(screen_, 17, 5, 57),
            " You must select a Language before Calculating a Constant");
  // 27 blanks come first, so the error text starts at column 28.
  EXPECT_EQ(RowText(screen_, 18, 1, 52), std::string(27, ' ') + "ERR is  11  at Line  124 ");
  EXPECT_EQ(RowText(screen_, 21, 27, 26), "Hit SPACE Bar to Continue!");
  EXPECT_EQ(wb_.quantities.LanguageConstant, 8.1f);
}

// With no statements, "T" fails with code 5 at 2280, and the general message starts at row 20,
// column 22, where the prompt's cursor stood. Hours keep their start-up value of 1.
TEST_F(CalculationScreenTest, ImpossibleLogarithmReportsItsOwnLocationAtTheCursor) {
  wb_.quantities.SourceStatements = 0;
  keyboard_.Type("T ");
  EXPECT_EQ(RunTrapped(wb_), Step::kMainMenu);
  // The general message starts where the cursor waited for the key.
  EXPECT_EQ(RowText(screen_, 20, 22, 52), std::string(27, ' ') + "ERR is  5  at Line  2280 ");
  EXPECT_EQ(RowText(screen_, 21, 27, 26), "Hit SPACE Bar to Continue!");
  EXPECT_EQ(wb_.quantities.ProjectHours, 1);
}

// The first run goes from start-up through the driver: "c" opens the calculation screen and "t"
// solves hours before the keys run out.
TEST(CalculationDriver, SolvesFromStartUpThenRecoversFromAFailure) {
  TestBench bench;
  // T from the start-up values, then no source statements and T again, which fails.
  bench.keyboard.Type("ct");
  EXPECT_THROW(RunWorkbench(bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(bench.screen, 16, 49, 6), "  57.3");

  TestBench failing;
  // "s0\r" sets no source statements, "ct" fails, the space leaves the trap, and the final Enter
  // ends the run, so RunWorkbench returns 0 instead of throwing.
  failing.keyboard.Type("s0\rct \r");
  EXPECT_EQ(RunWorkbench(failing.wb), 0);
  EXPECT_EQ(failing.wb.quantities.SourceStatements, 0);
  EXPECT_EQ(failing.wb.quantities.ProjectHours, 1);
}

}  // namespace
