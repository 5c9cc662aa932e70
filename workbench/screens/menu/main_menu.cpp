// SPDX-License-Identifier: MIT
#include "screens/menu/main_menu.h"

#include <string>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "text/cp437.h"

namespace {

// The items of the main menu: each key, the rest of its word, and what it does.
constexpr MenuColumns kMenuColumns{11, 13, 24};
// Each row gives its screen row, the key letter with a leading space, the rest of the word and the
// description; MenuTexts sets them in the columns of kMenuColumns. The letters are the ones
// MainMenuPrompt tests.
constexpr MenuRow kMenuRows[] = {
    {4, " L", "anguage  ", "Select a Language and Set your Efficiency"},
    {5, " M", "anhours", "How many people will be writing code"},
    {6, " S", "ource", "Number of Executable Source Statements"},
    {7, " T", "ime", "Total Project Hours"},
    {8, " C", "alculate", "Recalculate"},
    {9, " R", "eport", "Report for Proposal or to Customer"},
    {10, " H", "elp", "Many Help Screens"},
};
constexpr auto kMenuItems = MenuTexts(kMenuColumns, kMenuRows);

constexpr Prompt kPleasurePrompt{
    .row = 13,
    .column = 20,
    .text = "What's Your Pleasure!     <RET> to Exit to DOS",
    .cursorColumn = 43,
    .cursorVisible = 1,
    .cursorShapeStart = 5,
    .cursorShapeStop = 7,
};

// The splash inside its frame: what the workbench is, what it does, how its keys work.
constexpr ScreenText kSplash[] = {
    {11, 10, palette::kDescription,
     "A Tool for Planning or Managing Software Development Projects"},
    {12, 10, palette::kHeading, "-------------------------------------------------------------"},
    {13, 5, palette::kItem,
     "KOVADRIN solves the software equation for any one of its five quantities:"},
    {14, 5, palette::kItem,
     "the language constant, efficiency, people, project hours and statements."},
    {15, 5, palette::kItem,
     "Pick a language, enter what you know and let the workbench find the rest,"},
    {16, 5, palette::kItem,
     "then print a one-page proposal with your letterhead and the full cost."},
    {18, 4, palette::kKey,
     "Single keys choose from every menu; <RET> backs out of each one of them."},
    {20, 4, palette::kKey,
     "For planning use by its licensed owner. The main menu follows shortly."},
};
// Printed on row 24 after the version text.
constexpr const char* kOwnershipNotice = " - Copyright the KOVADRIN team, all rights reserved.";

constexpr float kSplashSeconds = 20;
// Added to a negative elapsed time when the clock passes midnight during a pause.
constexpr float kSecondsPerDay = 24 * 60 * 60;

// The box's border runs over rows 10 to 21 and columns 3 to 78, so the splash rows 11 to 20 fall
// inside it. TimedPause then holds the splash for 20 seconds.
void ShowSplash(Workbench& wb) {
  Screen& screen = wb.console.screen;
  DrawBox(screen, 10, 3, 74, 10, palette::kNote, palette::kBackground);
  screen.Locate(11, 10, 0);  // the cursor stays hidden from here on
  ShowTexts(screen, kSplash);
  TimedPause(wb.console, kSplashSeconds);
}

}  // namespace

// Each step runs under its own Location, so a failure inside it carries that step's location
// number. The quantities and language are reset before anything is drawn.
void StartUp(Workbench& wb) {
  Screen& screen = wb.console.screen;
  {
    Location location(location_number::kStartUpState);
    wb.quantities = Quantities{};  // the values the workbench starts with
    wb.LanguageName.clear();
    wb.LanguageDescription.clear();
  }
  {
    Location location(location_number::kWaitsAndFigures);
    screen.SelectTextScreen();
    screen.SetColor(palette::kDescription, palette::kBorder, palette::kBorder);
  }
  {
    Location location(location_number::kScreenSetUp);
    screen.SelectTextScreen();
    screen.SetColor(palette::kDescription, palette::kBackground, palette::kBorder);
    screen.SetView();
    screen.SetWidth(80);
  }
  {
    Location location(location_number::kScreenClear);
    screen.ClearView();
  }
  {
    Location location(location_number::kTitle);
    screen.Locate(1, 36);
    screen.SetColor(palette::kKey, palette::kBackground, palette::kBorder);
    PrintText(screen, {"KOVADRIN"});
  }
  {
    Location location(location_number::kSubtitlePlace);
    screen.Locate(2, 26);
  }
  {
    Location location(location_number::kSubtitleColour);
    screen.SetColor(palette::kItem, palette::kBackground, palette::kBorder);
  }
  {
    Location location(location_number::kSubtitle);
    PrintText(screen, {"A Software Development Tool"});
    screen.Locate(24, 9);
    screen.SetColor(palette::kKey);
    // Row 24 lies below every view this file sets (the rows 3 to 23 of MainMenu), so the version
    // line is not erased by ClearView.
    PrintText(screen, {"KOVADRIN ", std::string(Workbench::kVersionText), kOwnershipNotice});
    screen.SetColor(palette::kKey, palette::kBorder, palette::kBorder);
  }
  {
    Location location(location_number::kWaitsAndFigures);
    ShowSplash(wb);
  }
}

// Sets the view to rows 3 to 23 before the redraw clears it. MainMenuRedraw and MainMenuPrompt can
// also be entered directly, to skip that step or the redraw as well.
Step MainMenu(Workbench& wb) {
  {
    Location location(location_number::kSubtitle);
    wb.console.screen.SetView(3, 23);
  }
  return MainMenuRedraw(wb);
}

Step MainMenuRedraw(Workbench& wb) {
  Screen& screen = wb.console.screen;
  {
    Location location(location_number::kMainMenuClear);
    screen.ClearView();
  }
  Location location(location_number::kMainMenu);
  // The key box spans columns 10 to 22 and the description box starts at column 22, so the two
  // frames share that column. Both span rows 3 to 11, which holds menu rows 4 to 10.
  DrawBox(screen, 3, 10, 11, 7, palette::kFrame, palette::kBackground);
  DrawBox(screen, 3, 22, 45, 7, palette::kFrame, palette::kBackground);
  ShowTexts(screen, kMenuItems);
  return MainMenuPrompt(wb);
}

Step MainMenuPrompt(Workbench& wb) {
  Screen& screen = wb.console.screen;
  Location location(location_number::kMainMenu);
  screen.SetView();
  for (;;) {
    ShowPrompt(screen, kPleasurePrompt);
    const std::string key = ReadMenuKey(wb.console);
    // Only the first character is tested, so a scan-code keystroke, which starts with code 0,
    // matches none of these and the prompt is shown again; so is any letter not listed.
    if (key[0] == key::kEnter) return Step::kEnd;
    if (key[0] == key::kCtrlS) return Step::kLetterhead;
    if (key == "L") return Step::kLanguage;
    if (key == "M") return Step::kPeople;
    if (key == "S") return Step::kSourceStatements;
    if (key == "T") return Step::kProjectHours;
    if (key == "C") return Step::kCalculation;
    if (key == "R") return Step::kReport;
    if (key == "H") return Step::kHelp;
  }
}

// width and height count the inner cells: the frame takes rows top to top + height + 1 and columns
// left to left + width + 1. Drawn with (3, 10, 11, 7), that is rows 3 to 11 and columns 10 to 22.
// The inside is then filled with spaces in the same colours.
void DrawBox(Screen& screen, int top, int left, int width, int height, int foreground,
             int background) {
  using namespace cp437_box;
  Location location(location_number::kStartUpState);
  screen.SetColor(foreground, background);
  screen.Locate(top, left);
  PrintText(screen, {kTopLeft + std::string(width, kHorizontal) + kTopRight});
  for (int row = top + 1; row <= top + height; ++row) {
    screen.Locate(row, left);
    PrintText(screen, {std::string(1, kVertical)});
    screen.Locate(row, left + width + 1);
    PrintText(screen, {std::string(1, kVertical)});
  }
  screen.Locate(top + height + 1, left);
  PrintText(screen, {kBottomLeft + std::string(width, kHorizontal) + kBottomRight});
  for (int row = top + 1; row <= top + height; ++row) {
    screen.Locate(row, left + 1);
    PrintText(screen, {std::string(width, ' ')});
  }
}

void TimedPause(Console& console, float seconds) {
  Location location(location_number::kWaitsAndFigures);
  const float start = SecondsSinceMidnight(console);
  for (;;) {
    float elapsed = SecondsSinceMidnight(console) - start;
    // Starting at 86390 and reading 5 gives -86385, plus 86400 makes 15 seconds.
    if (elapsed < 0) elapsed += kSecondsPerDay;  // the clock passed midnight
    if (elapsed >= seconds) return;
    // Sleeps for the time that is left and then reads the clock again, so a sleep that ends early
    // only goes round the loop once more.
    console.clock.Sleep(seconds - elapsed);
  }
}
