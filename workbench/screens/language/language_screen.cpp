// SPDX-License-Identifier: MIT
#include "screens/language/language_screen.h"

#include <string>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"
#include "model/output/print_text.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "screens/language/language_table.h"

namespace {

// The letters offered here are the ones the chain in LanguageScreen tests. The question on row 20
// stays up while ReadMenuKey waits for the letter.
constexpr ScreenText kLanguageMenu[] = {
    {14, 35, palette::kItem, " Languages "},
    {15, 22, palette::kItem, "A - ADA                   M - Modula"},
    {16, 22, palette::kItem, "B - BASIC                 O - Other"},
    {17, 22, palette::kItem, "C - C Language            P - Pascal"},
    {18, 22, palette::kItem, "F - Forth                 X - Assembly Language"},
    {20, 26, palette::kKey, "What Language will you use? "},
};

// The sub-menus of the letters that have one: their items and, where there is one, a prompt.
constexpr ScreenText kBasicMenu[] = {
    {15, 22, palette::kKey, "1 - CB86(Digital Res.)"},
    {16, 22, palette::kKey, "2 - Compiler Basics(Quick, Turbo & True)"},
    {17, 22, palette::kKey, "3 - Interpretive Basics(IBM & MicroSoft)"},
    {18, 22, palette::kKey, "Which Basic? "},
};
constexpr ScreenText kCMenu[] = {
    {14, 22, palette::kKey, "1 - AZTEC C"},   {15, 22, palette::kKey, "2 - ECO C"},
    {16, 22, palette::kKey, "3 - Lattice C"}, {17, 22, palette::kKey, "4 - Micro C"},
    {18, 22, palette::kKey, "What C! "},
};
constexpr ScreenText kOtherMenu[] = {
    {14, 22, palette::kKey, "1 - COBOL"},
    {15, 22, palette::kKey, "2 - FORTRAN"},
    {16, 22, palette::kKey, "3 - Prolog"},
};

// Only letters with no digit-0 entry in the table reach this, namely B, C and O, so the default
// case serves O.
void ShowSubMenu(Screen& screen, char letter) {
  screen.ClearView();
  switch (letter) {
    case 'B':
      ShowTexts(screen, kBasicMenu);
      break;
    case 'C':
      ShowTexts(screen, kCMenu);
      break;
    default:
      ShowTexts(screen, kOtherMenu);
      break;
  }
}

// With setsName false, LanguageName is left for the caller to set. Efficiency is not touched here;
// LanguageScreen asks for it afterwards.
void Choose(Workbench& wb, const Language& language, bool setsName) {
  if (setsName) wb.LanguageName = language.name;
  wb.LanguageDescription = language.description;
  wb.quantities.LanguageConstant = language.constant;
}

// One test of the chain. A letter with a sub-menu shows it and reads the key that the rest of
// the chain then tests.
void TestLetter(Workbench& wb, std::string& key, char letter) {
  // A key that is not this letter changes nothing. The key can be replaced below, though, and
  // later letters then test the new key: B, then O at the Basic sub-menu, goes on to the Other
  // sub-menu, because O comes after B in the chain.
  if (key != std::string(1, letter)) return;
  // A, F, M, P and X have a digit-0 entry and are chosen at once, without a sub-menu.
  if (const auto language = FindLanguage(letter, 0)) {
    Choose(wb, *language, true);
    return;
  }
  ShowSubMenu(wb.console.screen, letter);
  key = ReadMenuKey(wb.console);
  // A keystroke of two characters (code 0 and a scan code) matches no digit and finds nothing.
  const auto language = key.size() == 1 ? FindLanguage(letter, key[0]) : std::nullopt;
  // For B, a digit with no entry leaves name, description and constant as they were. For C and O
  // the name is copied from the description in every case, so a wrong digit sets the name to the
  // description of the language chosen before.
  if (letter == 'B') {
    if (language) Choose(wb, *language, true);
  } else {
    if (language) Choose(wb, *language, false);
    wb.LanguageName = wb.LanguageDescription;  // whatever key was struck
  }
}

}  // namespace

Step LanguageScreen(Workbench& wb) {
  Location location(location_number::kScreens);
  Screen& screen = wb.console.screen;
  screen.SetView(14, 23);
  screen.ClearView();
  ShowTexts(screen, kLanguageMenu);

  std::string key = ReadMenuKey(wb.console);
  // The order of the letters matters, because a sub-menu read can change the key before the
  // letters after it are tested.
  for (char letter : {'A', 'B', 'C', 'F', 'M', 'O', 'P', 'X'}) TestLetter(wb, key, letter);

  screen.ClearView();
  screen.Locate(16, 10);
  // When no letter matched, this repeats the description of the language chosen before.
  PrintText(screen, {"The Language Chosen is ", wb.LanguageDescription});
  screen.Locate(18, 10);
  wb.quantities.Efficiency =
      InputValue(wb.console, "What is your Efficiency in this Language", false, false);
  // An entry of 85 becomes 0.85. An entry of 1 or less is kept as a fraction, as typed.
  if (wb.quantities.Efficiency > 1)
    wb.quantities.Efficiency = wb.quantities.Efficiency / 100.0f;  // a percentage
  screen.ClearView();
  return Step::kMainMenuPrompt;
}
