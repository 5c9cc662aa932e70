// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "screens/language/language_screen.h"
#include "screens/quantities/quantity_screens.h"
#include "test_bench.h"

namespace {

// Each Visit owns a fresh TestBench, so no keyboard script or workbench state carries over from
// one case to the next.
struct Visit {
  TestBench bench;
  // Runs the language screen on the given keys and efficiency answer.
  Step Run(const std::string& keys, const std::string& efficiency = "34") {
    bench.keyboard.Type(keys);
    // The efficiency answer is queued after the menu keys, so the screen reads it only once a
    // language path has finished. The default "34" is stored as 0.34, as the efficiency test
    // shows.
    bench.keyboard.Type(efficiency + "\r");
    return LanguageScreen(bench.wb);
  }
};

// Lowercase keys such as "c3", "f", "o3" and "x" show that letters are matched in either case. A
// key that a sub-menu does not take is tried against the menus that follow it. So "BC2" reaches
// ECO-88 C, while "OA" never reaches ADA and chooses nothing.
TEST(LanguageScreen, EveryKeyPathSetsNamesAndConstant) {
  const struct {
    const char* keys;
    const char* name;
    const char* description;
    float constant;
  } cases[] = {
      {"A", "  ADA  ", "  ADA  ", 4.5f},
      {"B1", " CB86 ", " CB86 ", 8},
      {"B2", "C BASIC", "a Compiled BASIC", 7.75f},
      {"B3", "BASICA", "an Interpretive BASIC ", 6.2f},
      {"C1", "AZTEC C ", "AZTEC C ", 7.5f},
      {"C2", "ECO-88 C", "ECO-88 C", 7.5f},
      {"c3", "LATICE C", "LATICE C", 7.5f},
      {"C4", "MICRO C", "MICRO C", 7.5f},
      {"f", "FORTH", "FORTH", 9.25f},
      {"M", "Modula", "Modula", 6.5f},
      {"O1", "COBOL", "COBOL", 3.5f},
      {"O2", "FORTRAN", "FORTRAN", 6.25f},
      {"o3", "Prolog", "Prolog", 6.2f},
      {"P", "Pascal", "Pascal", 7.1f},
      {"x", "Assembly", "Assembly", 2.5f},
      // The sub-menu key runs on through the rest of the chain.
      {"BC2", "ECO-88 C", "ECO-88 C", 7.5f},
      {"BX", "Assembly", "Assembly", 2.5f},
      {"CO3", "Prolog", "Prolog", 6.2f},
      {"OP", "Pascal", "Pascal", 7.1f},
      {"OA", "", "", 8.1f},  // A comes earlier in the chain: nothing chosen
      {"B9", "", "", 8.1f},
      {"\r", "", "", 8.1f},
  };
  // The unmatched paths ("OA", "B9", Enter) still return to the main-menu prompt. They leave the
  // name and description empty and the constant at 8.1, the value StartUp also sets.
  for (const auto& c : cases) {
    Visit visit;
    EXPECT_EQ(visit.Run(c.keys), Step::kMainMenuPrompt) << c.keys;
    const Workbench& wb = visit.bench.wb;
    EXPECT_EQ(wb.LanguageName, c.name) << c.keys;
    EXPECT_EQ(wb.LanguageDescription, c.description) << c.keys;
    EXPECT_EQ(wb.quantities.LanguageConstant, c.constant) << c.keys;
  }
}

// Both runs use one workbench. "C9" opens the C sub-menu with a key it does not take. The name is
// then filled from the description left by the earlier Compiled BASIC choice, and the constant
// 7.75 stays.
TEST(LanguageScreen, StrayKeyAtCSubMenuCopiesDescriptionIntoName) {
  Visit visit;
  visit.Run("B2");
  visit.Run("C9");
  EXPECT_EQ(visit.bench.wb.LanguageName, "a Compiled BASIC");
  EXPECT_EQ(visit.bench.wb.quantities.LanguageConstant, 7.75f);
}

// Answers above 1 are divided by 100: 34 gives 0.34, 1.5 gives 0.015 and 250 gives 2.5. Answers of
// 1 or less are kept as typed, including 0 and -5, and an empty answer gives 0. The float
// comparison allows for the rounding of the division.
TEST(LanguageScreen, EfficiencyAboveOneIsAPercentage) {
  const struct {
    const char* answer;
    float efficiency;
  } cases[] = {{"34", 0.34f}, {"0.34", 0.34f}, {"1", 1},   {"1.5", 0.015f},
               {"250", 2.5f}, {"0", 0},        {"-5", -5}, {"", 0}};
  for (const auto& c : cases) {
    Visit visit;
    visit.Run("A", c.answer);
    EXPECT_FLOAT_EQ(visit.bench.wb.quantities.Efficiency, c.efficiency) << c.answer;
  }
}

// Each Visit queues only some keys. The screen throws ScriptEnded when it waits on an empty queue,
// which freezes the screen at that prompt for checking.
TEST(LanguageScreen, MenuSubMenusAndConfirmation) {
  Visit visit;
  Screen& s = visit.bench.screen;
  visit.bench.keyboard.Type("B");
  EXPECT_THROW(LanguageScreen(visit.bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(s, 18, 22, 13), "Which Basic? ");
  // "Which Basic? " starts at column 22 and is 13 characters long, leaving the cursor at column
  // 35.
  EXPECT_EQ(s.Column(), 35);
  EXPECT_EQ(s.At(15, 22).foreground, 14);

  // With no keys at all, the screen stops at its first prompt, after drawing the menu title, the
  // items and the question.
  Visit menu;
  EXPECT_THROW(LanguageScreen(menu.bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(menu.bench.screen, 14, 35, 11), " Languages ");
  EXPECT_EQ(menu.bench.screen.At(14, 35).foreground, 11);
  EXPECT_EQ(RowText(menu.bench.screen, 18, 22, 47),
            "F - Forth                 X - Assembly Language");
  EXPECT_EQ(RowText(menu.bench.screen, 20, 26, 28), "What Language will you use? ");
  EXPECT_EQ(menu.bench.screen.At(20, 26).foreground, 14);

  Visit other;
  other.bench.keyboard.Type("O");
  EXPECT_THROW(LanguageScreen(other.bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(other.bench.screen, 16, 22, 10), "3 - Prolog");
  // The Other sub-menu leaves row 17 blank and the cursor on row 16, the row of its last item.
  EXPECT_EQ(RowText(other.bench.screen, 17, 1, 80), std::string(80, ' '));
  EXPECT_EQ(other.bench.screen.CursorRow(), 16);

  Visit confirm;
  confirm.bench.keyboard.Type("B2");
  EXPECT_THROW(LanguageScreen(confirm.bench.wb), ScriptEnded);
  EXPECT_EQ(RowText(confirm.bench.screen, 16, 10, 39), "The Language Chosen is a Compiled BASIC");
  EXPECT_EQ(RowText(confirm.bench.screen, 18, 10, 42),
            "What is your Efficiency in this Language? ");
}

// Each row names a screen, its prompt row, its prompt and the Quantities field it fills through a
// pointer to member. The first answer "x" is not a number, so the screen asks again and stores
// 2.5. The People prompt keeps "x" visible, while the other two screens blank the row.
TEST(QuantityScreens, StoreAnswerAndClearAsEachScreenDoes) {
  const struct {
    Step (*screen)(Workbench&);
    int row;
    const char* prompt;
    float Quantities::*quantity;
    bool clears;
  } cases[] = {
      {PeopleScreen, 16, "How many Manhours(# of people)? ", &Quantities::People, false},
      {SourceStatementsScreen, 18, "Enter the New # of Source Statements!? ",
       &Quantities::SourceStatements, true},
      {ProjectHoursScreen, 16, "Enter the Time from Beginning to End!? ", &Quantities::ProjectHours,
       true},
  };
  for (const auto& c : cases) {
    TestBench bench;
    bench.keyboard.Type("x\r2.5\r");
    EXPECT_EQ(c.screen(bench.wb), Step::kMainMenuPrompt);
    EXPECT_EQ(bench.wb.quantities.*c.quantity, 2.5f) << c.prompt;
    const std::string prompt = c.prompt;
    // The width is the prompt plus one column, to take in the first character typed after it.
    const std::string row = RowText(bench.screen, c.row, 10, static_cast<int>(prompt.size()) + 1);
    EXPECT_EQ(row, c.clears ? std::string(prompt.size() + 1, ' ') : prompt + "x") << c.prompt;
    // An empty answer stores 0 and "-3" is stored as -3, so these screens apply no range check to
    // the number.
    for (const auto& [answer, value] : {std::pair{"", 0.0f}, std::pair{"-3", -3.0f}}) {
      TestBench again;
      again.keyboard.Type(std::string(answer) + "\r");
      c.screen(again.wb);
      EXPECT_EQ(again.wb.quantities.*c.quantity, value);
    }
  }
}

TEST(QuantityScreens, PeopleAnswerStaysVisible) {
  TestBench bench;
  bench.keyboard.Type("3\r");
  // The People answer "3" stays after its 32-character prompt, so 33 columns are compared.
  PeopleScreen(bench.wb);
  EXPECT_EQ(RowText(bench.screen, 16, 10, 33), "How many Manhours(# of people)? 3");
}

}  // namespace
