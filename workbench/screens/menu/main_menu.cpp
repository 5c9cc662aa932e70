#include "menu/main_menu.h"

#include <array>
#include <string>

#include "console/keys.h"
#include "console/print_text.h"
#include "entry/entry.h"
#include "failure.h"

namespace {

struct MenuItem {
  int row;
  const char* key;
  const char* rest;
  const char* description;
};

constexpr std::array<MenuItem, 7> kMenuItems{{
    {4, " L", "anguage  ", "Select a Language and Set your Efficiency"},
    {5, " M", "anhours", "How many people will be writing code"},
    {6, " S", "ource", "Number of Executable Source Statements"},
    {7, " T", "ime", "Total Project Hours"},
    {8, " C", "alculate", "Recalculate"},
    {9, " R", "eport", "Report for Proposal or to Customer"},
    {10, " H", "elp", "Many Help Screens"},
}};

// Notice lines of the splash: four from column 5 (rows 13 to 16), two from column 4.
constexpr std::array<const char*, 4> kSplashNotice{{
    "KOVADRIN solves the software equation for any one of its five quantities:",
    "the language constant, efficiency, people, project hours and statements.",
    "Pick a language, enter what you know and let the workbench find the rest,",
    "then print a one-page proposal with your letterhead and the full cost.",
}};
constexpr const char* kSplashKeys =
    "Single keys choose from every menu; <RET> backs out of each one of them.";
constexpr const char* kSplashOwner =
    "For planning use by its licensed owner. The main menu follows shortly.";
constexpr const char* kOwnershipNotice = " - Copyright the KOVADRIN team, all rights reserved.";

constexpr float kSplashSeconds = 20;
constexpr float kSecondsPerDay = 24 * 60 * 60;

void ShowSplash(Workbench& wb) {
  Screen& screen = wb.console.screen;
  DrawBox(screen, 10, 3, 74, 10, 10, 0);
  screen.SetColor(12, 0, 1);
  screen.Locate(11, 10, 0);
  PrintText(screen, {"A Tool for Planning or Managing Software Development Projects"});
  screen.SetColor(13, 0, 1);
  screen.Locate(12, 10);
  PrintText(screen, {std::string(61, '-')});
  screen.SetColor(11, 0, 1);
  for (int line = 0; line < 4; ++line) {
    screen.Locate(13 + line, 5);
    PrintText(screen, {kSplashNotice[line]});
  }
  screen.SetColor(14, 0, 1);
  screen.Locate(18, 4);
  PrintText(screen, {kSplashKeys});
  screen.Locate(20, 4);
  PrintText(screen, {kSplashOwner});
  TimedPause(wb.console, kSplashSeconds);
}

}  // namespace

void StartUp(Workbench& wb) {
  Screen& screen = wb.console.screen;
  {
    Location location(0);
    wb.quantities.LanguageConstant = 8.1f;
    wb.quantities.Efficiency = 0.34f;
    wb.quantities.People = 1;
    wb.quantities.ProjectHours = 1;
    wb.quantities.SourceStatements = 600;
    wb.LanguageName.clear();
    wb.LanguageDescription.clear();
  }
  {
    Location location(2280);
    screen.SelectTextScreen();
    screen.SetColor(12, 1, 1);
  }
  {
    Location location(7);
    screen.SelectTextScreen();
    screen.SetColor(12, 0, 1);
    screen.SetView();
    screen.SetWidth(80);
  }
  {
    Location location(10);
    screen.ClearView();
  }
  {
    Location location(11);
    screen.Locate(1, 36);
    screen.SetColor(14, 0, 1);
    PrintText(screen, {"KOVADRIN"});
  }
  {
    Location location(12);
    screen.Locate(2, 26);
  }
  {
    Location location(121);
    screen.SetColor(11, 0, 1);
  }
  {
    Location location(122);
    PrintText(screen, {"A Software Development Tool"});
    screen.Locate(24, 9);
    screen.SetColor(14);
    PrintText(screen, {"KOVADRIN ", std::string(Workbench::VersionText), kOwnershipNotice});
    screen.SetColor(14, 1, 1);
  }
  {
    Location location(2280);
    ShowSplash(wb);
  }
}

Step MainMenu(Workbench& wb) {
  {
    Location location(122);
    wb.console.screen.SetView(3, 23);
  }
  return MainMenuRedraw(wb);
}

Step MainMenuRedraw(Workbench& wb) {
  Screen& screen = wb.console.screen;
  {
    Location location(20);
    screen.ClearView();
  }
  Location location(124);
  DrawBox(screen, 3, 10, 11, 7, 9, 0);
  DrawBox(screen, 3, 22, 45, 7, 9, 0);
  for (const MenuItem& item : kMenuItems) {
    screen.Locate(item.row, 11);
    screen.SetColor(14);
    PrintText(screen, {item.key});
    screen.SetColor(11);
    PrintText(screen, {item.rest});
    screen.Locate(item.row, 24);
    screen.SetColor(12);
    PrintText(screen, {item.description});
  }
  return MainMenuPrompt(wb);
}

Step MainMenuPrompt(Workbench& wb) {
  Screen& screen = wb.console.screen;
  Location location(124);
  screen.SetView();
  for (;;) {
    screen.Locate(13, 20);
    screen.SetColor(14);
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
  Location location(0);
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
  Location location(2280);
  const float start = SecondsSinceMidnight(console);
  for (;;) {
    float elapsed = SecondsSinceMidnight(console) - start;
    if (elapsed < 0) elapsed += kSecondsPerDay;  // the clock passed midnight
    if (elapsed >= seconds) return;
    console.clock.Sleep(seconds - elapsed);
  }
}
