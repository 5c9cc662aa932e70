#include "screens/menu/main_menu.h"

#include <string>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/keys.h"
#include "model/output/print_text.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"

namespace {

// The items of the main menu: each key, the rest of its word, and what it does.
constexpr ScreenText kMenuItems[] = {
    {4, 11, palette::kKey, " L"},
    {4, 13, palette::kItem, "anguage  "},
    {4, 24, palette::kDescription, "Select a Language and Set your Efficiency"},
    {5, 11, palette::kKey, " M"},
    {5, 13, palette::kItem, "anhours"},
    {5, 24, palette::kDescription, "How many people will be writing code"},
    {6, 11, palette::kKey, " S"},
    {6, 13, palette::kItem, "ource"},
    {6, 24, palette::kDescription, "Number of Executable Source Statements"},
    {7, 11, palette::kKey, " T"},
    {7, 13, palette::kItem, "ime"},
    {7, 24, palette::kDescription, "Total Project Hours"},
    {8, 11, palette::kKey, " C"},
    {8, 13, palette::kItem, "alculate"},
    {8, 24, palette::kDescription, "Recalculate"},
    {9, 11, palette::kKey, " R"},
    {9, 13, palette::kItem, "eport"},
    {9, 24, palette::kDescription, "Report for Proposal or to Customer"},
    {10, 11, palette::kKey, " H"},
    {10, 13, palette::kItem, "elp"},
    {10, 24, palette::kDescription, "Many Help Screens"},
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
constexpr const char* kOwnershipNotice = " - Copyright the KOVADRIN team, all rights reserved.";

constexpr float kSplashSeconds = 20;
constexpr float kSecondsPerDay = 24 * 60 * 60;

void ShowSplash(Workbench& wb) {
  Screen& screen = wb.console.screen;
  DrawBox(screen, 10, 3, 74, 10, palette::kSplashFrame, palette::kBlack);
  screen.Locate(11, 10, 0);  // the cursor stays hidden from here on
  ShowTexts(screen, kSplash);
  TimedPause(wb.console, kSplashSeconds);
}

}  // namespace

void StartUp(Workbench& wb) {
  Screen& screen = wb.console.screen;
  {
    Location location(location_number::kStartUpState);
    wb.quantities.LanguageConstant = 8.1f;
    wb.quantities.Efficiency = 0.34f;
    wb.quantities.People = 1;
    wb.quantities.ProjectHours = 1;
    wb.quantities.SourceStatements = 600;
    wb.LanguageName.clear();
    wb.LanguageDescription.clear();
  }
  {
    Location location(location_number::kWaitsAndFigures);
    screen.SelectTextScreen();
    screen.SetColor(palette::kDescription, palette::kBlue, palette::kBlue);
  }
  {
    Location location(location_number::kScreenSetUp);
    screen.SelectTextScreen();
    screen.SetColor(palette::kDescription, palette::kBlack, palette::kBlue);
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
    screen.SetColor(palette::kKey, palette::kBlack, palette::kBlue);
    PrintText(screen, {"KOVADRIN"});
  }
  {
    Location location(location_number::kSubtitlePlace);
    screen.Locate(2, 26);
  }
  {
    Location location(location_number::kSubtitleColour);
    screen.SetColor(palette::kItem, palette::kBlack, palette::kBlue);
  }
  {
    Location location(location_number::kSubtitle);
    PrintText(screen, {"A Software Development Tool"});
    screen.Locate(24, 9);
    screen.SetColor(palette::kKey);
    PrintText(screen, {"KOVADRIN ", std::string(Workbench::kVersionText), kOwnershipNotice});
    screen.SetColor(palette::kKey, palette::kBlue, palette::kBlue);
  }
  {
    Location location(location_number::kWaitsAndFigures);
    ShowSplash(wb);
  }
}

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
  DrawBox(screen, 3, 10, 11, 7, palette::kFrame, palette::kBlack);
  DrawBox(screen, 3, 22, 45, 7, palette::kFrame, palette::kBlack);
  ShowTexts(screen, kMenuItems);
  return MainMenuPrompt(wb);
}

Step MainMenuPrompt(Workbench& wb) {
  Screen& screen = wb.console.screen;
  Location location(location_number::kMainMenu);
  screen.SetView();
  for (;;) {
    screen.Locate(13, 20);
    screen.SetColor(palette::kKey);
    PrintText(screen, {"What's Your Pleasure!     <RET> to Exit to DOS"});
    screen.Locate(13, 43, 1, 5, 7);
    const std::string key = ReadMenuKey(wb.console);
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

void DrawBox(Screen& screen, int top, int left, int width, int height, int foreground,
             int background) {
  Location location(location_number::kStartUpState);
  screen.SetColor(foreground, background);
  screen.Locate(top, left);
  PrintText(screen, {"\xDA" + std::string(width, '\xC4') + "\xBF"});
  for (int row = top + 1; row <= top + height; ++row) {
    screen.Locate(row, left);
    PrintText(screen, {"\xB3"});
    screen.Locate(row, left + width + 1);
    PrintText(screen, {"\xB3"});
  }
  screen.Locate(top + height + 1, left);
  PrintText(screen, {"\xC0" + std::string(width, '\xC4') + "\xD9"});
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
    if (elapsed < 0) elapsed += kSecondsPerDay;  // the clock passed midnight
    if (elapsed >= seconds) return;
    console.clock.Sleep(seconds - elapsed);
  }
}
