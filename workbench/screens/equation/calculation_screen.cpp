#include "equation/calculation_screen.h"

#include <array>
#include <string>

#include "console/keys.h"
#include "console/print_text.h"
#include "console/print_using.h"
#include "entry/entry.h"
#include "failure.h"
#include "software_equation.h"

namespace {

struct MenuItem {
  int row;
  const char* key;
  const char* text;
};

constexpr int kMenuColumn = 40;
constexpr std::array<MenuItem, 5> kMenu{{
    {18, "C", " - Constant for Language used"},
    {19, "E", " - Efficiency at Language used"},
    {20, "M", " - Manhours, # of People"},
    {21, "S", " - Source Statements"},
    {22, "T", " - Time to write program"},
}};

void ShowMenuAndPrompt(Screen& screen) {
  screen.SetView(14, 23);
  for (const MenuItem& item : kMenu) {
    screen.Locate(item.row, kMenuColumn);
    screen.SetColor(14);
    PrintText(screen, {item.key});
    screen.SetColor(11);
    PrintText(screen, {item.text});
  }
  screen.Locate(20, 2);
  screen.SetColor(14);
  PrintText(screen, {"What to Calculate?     <RET> to Menu"});
  screen.Locate(20, 22);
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
  screen.SetColor(12);
  screen.Locate(14, 34);
  PrintText(screen, {" Man Hours     Total Time  Source Statements"});
  screen.Locate(15, 4);
  PrintText(screen, {"Language/Constant/Efficiency   # of People      Hours      Lines of Code"});
  screen.Locate(16, 3);
  screen.SetColor(15);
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
  Location location(124);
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
