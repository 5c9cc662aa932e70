// SPDX-License-Identifier: MIT
#include "screens/equation/calculation_screen.h"

#include <string>

#include "model/equation/software_equation.h"
#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/masks/print_using.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"

namespace {

// The keys of the calculation menu and the quantity each one solves for.
constexpr KeyItem kMenuItems[] = {
    {18, 40, 'C', " - Constant for Language used"}, {19, 40, 'E', " - Efficiency at Language used"},
    {20, 40, 'M', " - Manhours, # of People"},      {21, 40, 'S', " - Source Statements"},
    {22, 40, 'T', " - Time to write program"},
};
constexpr auto kMenu = KeyItemTexts(kMenuItems);
constexpr Prompt kPrompt{
    .row = 20, .column = 2, .text = "What to Calculate?     <RET> to Menu", .cursorColumn = 22};

// The result's column headers, over the values of row 16.
constexpr ScreenText kResultHeaders[] = {
    {14, 34, palette::kDescription, " Man Hours     Total Time  Source Statements"},
    {15, 4, palette::kDescription,
     "Language/Constant/Efficiency   # of People      Hours      Lines of Code"},
};

void ShowMenuAndPrompt(Screen& screen) {
  screen.SetView(14, 23);
  ShowTexts(screen, kMenu);
  ShowPrompt(screen, kPrompt);
}

// Solves for the quantity of the key; any other key changes nothing.
void Solve(Workbench& wb, const std::string& key) {
  if (key == "T") wb.quantities.ProjectHours = SolveProjectHours(wb.quantities);
  if (key == "S") wb.quantities.SourceStatements = SolveSourceStatements(wb.quantities);
  if (key == "E") wb.quantities.Efficiency = SolveEfficiency(wb.quantities);
  if (key == "C") wb.quantities.LanguageConstant = SolveLanguageConstant(wb.quantities);
  if (key == "M") wb.quantities.People = SolvePeople(wb.quantities);
}

// The header rows and, on row 16, the language name and all five quantities, each in its column.
void ShowResultLine(Workbench& wb) {
  Screen& screen = wb.console.screen;
  screen.SetView(13, 23);
  ShowTexts(screen, kResultHeaders);
  screen.Locate(16, 3);
  screen.SetColor(palette::kValue);
  PrintUsing(screen, " \\      \\_/", {wb.LanguageName});
  PrintUsing(screen, "  #.## _/", {wb.quantities.LanguageConstant});
  PrintUsing(screen, " #.##_(##.#_%_)",
             {wb.quantities.Efficiency, EfficiencyPercent(wb.quantities.Efficiency)});
  PrintUsing(screen, "   ####.#", {wb.quantities.People});
  PrintUsing(screen, "       ####.#", {wb.quantities.ProjectHours});
  PrintUsing(screen, "      ######", {wb.quantities.SourceStatements});
  // A wider line shown before (a value too wide for its field) must not leave characters
  // behind that would read as part of this one.
  while (screen.Column() <= Screen::kColumns) screen.Put(' ');
}

}  // namespace

Step CalculationScreen(Workbench& wb) {
  Location location(location_number::kMainMenu);
  Screen& screen = wb.console.screen;
  for (;;) {
    ShowMenuAndPrompt(screen);
    const std::string key = ReadMenuKey(wb.console);
    if (key[0] == key::kEnter) {
      screen.ClearView();
      return Step::kMainMenuPrompt;
    }
    Solve(wb, key);
    ShowResultLine(wb);
  }
}
