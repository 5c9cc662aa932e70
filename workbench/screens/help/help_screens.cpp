#include "screens/help/help_screens.h"

#include <string>
#include <string_view>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/keys.h"
#include "model/output/print_text.h"
#include "model/screen/palette.h"
#include "screens/entry/entry.h"
#include "screens/help/help_pages.h"

namespace {

// The page a keystroke names: a digit from 1 to the number of pages, else 0. A keystroke is
// one character, or code 0 and a scan code.
int PageOfKey(std::string_view key) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '0' + kHelpPageCount) return 0;
  return key[0] - '0';
}

void DrawHelpItems(Screen& screen) {
  for (int page = 1; page <= kHelpPageCount; ++page) {
    screen.Locate(7 + page, 17 + 2 * page);
    screen.SetColor(palette::kKey);
    PrintText(screen, {std::to_string(page)});
    screen.SetColor(palette::kItem);
    PrintText(screen, {std::string(kHelpPages[page - 1].menuLabel)});
  }
  screen.SetColor(palette::kKey);
  screen.Locate(20, 20);
  PrintText(screen, {"What's Your Pleasure!     <RET> Main Menu"});
  screen.Locate(20, 43, 1);
}

// Runs the help menu until a page is chosen (its number) or Enter is struck (0).
int ChooseHelpPage(Console& console) {
  Location location(location_number::kHelpMenu);
  Screen& screen = console.screen;
  screen.SetView(3, 23);
  screen.ClearView();
  screen.Locate(5, 35);
  screen.SetColor(palette::kDescription, 0);
  PrintText(screen, {"Help Menu"});
  for (;;) {
    DrawHelpItems(screen);
    const std::string key = WaitForKeystroke(console);
    screen.Locate(20, 43, 1);
    PrintText(screen, {key});
    if (key[0] == key::kEnter) return 0;
    if (const int page = PageOfKey(key)) return page;
  }
}

void ShowHelpPage(Screen& screen, const HelpPage& page) {
  Location location(location_number::kScreens);
  screen.ClearView();
  screen.SetColor(palette::kHeading, 0);
  PrintText(screen, {std::string(page.titleColumn - 1, ' ') + std::string(page.title)},
            LineEnd::kNewLine);
  ShowTexts(screen, page.texts);
  screen.SetColor(palette::kKey, 0);  // the page prompt is always yellow
}

// Shows the page prompt; true when Enter is struck to leave the ring.
bool LeavesHelpRing(Console& console) {
  Location location(location_number::kScreens);
  Screen& screen = console.screen;
  screen.Locate(22, 18);
  PrintText(screen, {"Hit SPACEBAR to Continue!     <RET> to Menu"});
  screen.Locate(22, 45, 1);
  return WaitForKeystroke(console)[0] == key::kEnter;
}

}  // namespace

Step HelpMenu(Workbench& wb) {
  Screen& screen = wb.console.screen;
  for (;;) {
    int page = 0;
    {
      Location location(location_number::kHelpMenu);
      page = ChooseHelpPage(wb.console);
      if (page == 0) return Step::kMainMenu;
      screen.ClearView();
    }
    Location location(location_number::kScreens);
    screen.SetView(5, 23);
    for (;; page = page % kHelpPageCount + 1) {
      ShowHelpPage(screen, kHelpPages[page - 1]);
      if (LeavesHelpRing(wb.console)) break;
    }
  }
}
