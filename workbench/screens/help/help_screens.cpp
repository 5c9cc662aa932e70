// SPDX-License-Identifier: MIT
#include "screens/help/help_screens.h"

#include <string>
#include <string_view>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "screens/help/help_pages.h"

namespace {

// The page a keystroke names: a digit from 1 to the number of pages, else 0. A keystroke is
// one character, or code 0 and a scan code.
int PageOfKey(std::string_view key) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '0' + kHelpPageCount) return 0;
  return key[0] - '0';
}

constexpr ScreenText kHelpMenuTitle{5, 35, palette::kDescription, "Help Menu"};
constexpr Prompt kHelpMenuPrompt{.row = 20,
                                 .column = 20,
                                 .text = "What's Your Pleasure!     <RET> Main Menu",
                                 .cursorColumn = 43,
                                 .cursorVisible = 1};
constexpr Prompt kRingPrompt{.row = 22,
                             .column = 18,
                             .text = "Hit SPACEBAR to Continue!     <RET> to Menu",
                             .cursorColumn = 45,
                             .cursorVisible = 1};

// The help menu's items: page n's number and label on a step of a stair down from row 8.
void DrawHelpItems(Screen& screen) {
  constexpr std::string_view kDigits = "123456789";
  for (int page = 1; page <= kHelpPageCount; ++page) {
    const int row = 7 + page;
    const int column = 17 + 2 * page;
    ShowTexts(screen, {{{row, column, palette::kKey, kDigits.substr(page - 1, 1)},
                        {row, column + 1, palette::kItem, kHelpPages[page - 1].menuLabel}}});
  }
  ShowPrompt(screen, kHelpMenuPrompt);
}

// Runs the help menu until a page is chosen (its number) or Enter is struck (0).
int ChooseHelpPage(Console& console) {
  Location location(location_number::kHelpMenu);
  Screen& screen = console.screen;
  screen.SetView(3, 23);
  screen.ClearView();
  screen.SetColor(palette::kDescription, palette::kBackground);
  ShowTexts(screen, {{kHelpMenuTitle}});
  for (;;) {
    DrawHelpItems(screen);
    const std::string key = WaitForKeystroke(console);
    screen.Locate(kHelpMenuPrompt.row, kHelpMenuPrompt.cursorColumn, 1);
    PrintText(screen, {key});
    if (key[0] == key::kEnter) return 0;
    if (const int page = PageOfKey(key)) return page;
  }
}

void ShowHelpPage(Screen& screen, const HelpPage& page) {
  Location location(location_number::kScreens);
  screen.ClearView();
  screen.SetColor(palette::kHeading, palette::kBackground);
  PrintText(screen, {std::string(page.titleColumn - 1, ' ') + std::string(page.title)},
            LineEnd::kNewLine);
  ShowTexts(screen, FlowTexts(page.firstRow, page.lines));
  screen.SetColor(palette::kPrompt, palette::kBackground);
}

// Shows the page prompt; true when Enter is struck to leave the ring.
bool LeavesHelpRing(Console& console) {
  Location location(location_number::kScreens);
  Screen& screen = console.screen;
  ShowPrompt(screen, kRingPrompt);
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
