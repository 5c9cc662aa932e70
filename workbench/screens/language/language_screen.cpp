#include "language/language_screen.h"

#include <string>

#include "console/line_editor.h"
#include "console/print_text.h"
#include "entry/entry.h"
#include "failure.h"
#include "language/language_table.h"

namespace {

struct MenuLine {
  int row;
  int column;
  const char* text;
};

void ShowLines(Screen& screen, std::initializer_list<MenuLine> lines) {
  for (const MenuLine& line : lines) {
    screen.Locate(line.row, line.column);
    PrintText(screen, {line.text});
  }
}

// The sub-menu of a letter: its items and, where it has one, its prompt.
void ShowSubMenu(Screen& screen, char letter) {
  screen.ClearView();
  switch (letter) {
    case 'B':
      ShowLines(screen, {{15, 22, "1 - CB86(Digital Res.)"},
                         {16, 22, "2 - Compiler Basics(Quick, Turbo & True)"},
                         {17, 22, "3 - Interpretive Basics(IBM & MicroSoft)"},
                         {18, 22, "Which Basic? "}});
      break;
    case 'C':
      ShowLines(screen, {{14, 22, "1 - AZTEC C"},
                         {15, 22, "2 - ECO C"},
                         {16, 22, "3 - Lattice C"},
                         {17, 22, "4 - Micro C"},
                         {18, 22, "What C! "}});
      break;
    default:
      ShowLines(screen, {{14, 22, "1 - COBOL"}, {15, 22, "2 - FORTRAN"}, {16, 22, "3 - Prolog"}});
      break;
  }
}

void Choose(Workbench& wb, const Language& language, bool setsName) {
  if (setsName) wb.LanguageName = language.name;
  wb.LanguageDescription = language.description;
  wb.quantities.LanguageConstant = language.constant;
}

// One test of the chain. A letter with a sub-menu shows it and reads the key that the rest of
// the chain then tests.
void TestLetter(Workbench& wb, std::string& key, char letter) {
  if (key != std::string(1, letter)) return;
  if (const auto language = FindLanguage(letter, 0)) {
    Choose(wb, *language, true);
    return;
  }
  ShowSubMenu(wb.console.screen, letter);
  key = ReadMenuKey(wb.console);
  const auto language = key.size() == 1 ? FindLanguage(letter, key[0]) : std::nullopt;
  if (letter == 'B') {
    if (language) Choose(wb, *language, true);
  } else {
    if (language) Choose(wb, *language, false);
    wb.LanguageName = wb.LanguageDescription;  // whatever key was struck
  }
}

}  // namespace

Step LanguageScreen(Workbench& wb) {
  Location location(42);
  Screen& screen = wb.console.screen;
  screen.SetView(14, 23);
  screen.ClearView();
  screen.SetColor(11);
  ShowLines(screen, {{14, 35, " Languages "},
                     {15, 22, "A - ADA                   M - Modula"},
                     {16, 22, "B - BASIC                 O - Other"},
                     {17, 22, "C - C Language            P - Pascal"},
                     {18, 22, "F - Forth                 X - Assembly Language"}});
  screen.SetColor(14);
  ShowLines(screen, {{20, 26, "What Language will you use? "}});

  std::string key = ReadMenuKey(wb.console);
  for (char letter : {'A', 'B', 'C', 'F', 'M', 'O', 'P', 'X'}) TestLetter(wb, key, letter);

  screen.ClearView();
  screen.Locate(16, 10);
  PrintText(screen, {"The Language Chosen is ", wb.LanguageDescription});
  screen.Locate(18, 10);
  wb.quantities.Efficiency =
      InputValue(wb.console, "What is your Efficiency in this Language", false, false);
  if (wb.quantities.Efficiency > 1)
    wb.quantities.Efficiency = wb.quantities.Efficiency / 100.0f;  // a percentage
  screen.ClearView();
  return Step::kMainMenuPrompt;
}
