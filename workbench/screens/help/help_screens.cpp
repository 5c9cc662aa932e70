#include "help/help_screens.h"

#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/print_text.h"
#include "entry/entry.h"
#include "failure.h"
#include "help/help_pages.h"

namespace {

constexpr int kMenuLocation = 40;
constexpr int kPageLocation = 42;

constexpr int kLightMagenta = 13;
constexpr int kYellow = 14;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;

// The whole number a text starts with, read as a number conversion of text reads it: blanks
// skipped, an optional sign, then digits; a text that does not start with a number gives 0.
// A keystroke is one character, or code 0 and a scan code, so no fraction can come from it.
long LeadingNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  long sign = 1;
  if (text[at] == '+' || text[at] == '-') {
    if (text[at] == '-') sign = -1;
    ++at;
  }
  constexpr long kLargeEnough = 1000000;  // beyond every page number; stops any overflow
  long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    if (value < kLargeEnough) value = value * 10 + (text[at] - '0');
  return sign * value;
}

void DrawHelpItems(Screen& screen) {
  for (int page = 1; page <= kHelpPageCount; ++page) {
    screen.Locate(7 + page, 17 + 2 * page);
    screen.SetColor(kYellow);
    PrintText(screen, {std::to_string(page)});
    screen.SetColor(kLightCyan);
    PrintText(screen, {std::string(kHelpPages[page - 1].menuLabel)});
  }
  screen.SetColor(kYellow);
  screen.Locate(20, 20);
  PrintText(screen, {"What's Your Pleasure!     <RET> Main Menu"});
  screen.Locate(20, 43, 1);
}

// Runs the help menu until a page is chosen (its number) or Enter is struck (0).
int ChooseHelpPage(Console& console) {
  Location location(kMenuLocation);
  Screen& screen = console.screen;
  screen.SetView(3, 23);
  screen.ClearView();
  screen.Locate(5, 35);
  screen.SetColor(kLightRed, 0);
  PrintText(screen, {"Help Menu"});
  for (;;) {
    DrawHelpItems(screen);
    const std::string key = WaitForKeystroke(console);
    screen.Locate(20, 43, 1);
    PrintText(screen, {key});
    if (key[0] == key::kEnter) return 0;
    const long value = LeadingNumber(key);
    if (value > 0 && value <= kHelpPageCount) return static_cast<int>(value);
  }
}

void ShowHelpPage(Screen& screen, const HelpPage& page) {
  Location location(kPageLocation);
  screen.ClearView();
  screen.SetColor(kLightMagenta, 0);
  PrintText(screen, {std::string(page.titleColumn - 1, ' ') + std::string(page.title)},
            LineEnd::kNewLine);
  for (const HelpText& text : page.texts) {
    screen.SetColor(text.color);
    PrintText(screen, {std::string(text.indent, ' ') + std::string(text.text)},
              text.endsRow ? LineEnd::kNewLine : LineEnd::kStay);
  }
  screen.SetColor(kYellow, 0);  // the page prompt is always yellow
}

// Shows the page prompt; true when Enter is struck to leave the ring.
bool LeavesHelpRing(Console& console) {
  Location location(kPageLocation);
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
      Location location(kMenuLocation);
      page = ChooseHelpPage(wb.console);
      if (page == 0) return Step::kMainMenu;
      screen.ClearView();
    }
    Location location(kPageLocation);
    screen.SetView(5, 23);
    for (;; page = page % kHelpPageCount + 1) {
      ShowHelpPage(screen, kHelpPages[page - 1]);
      if (LeavesHelpRing(wb.console)) break;
    }
  }
}
