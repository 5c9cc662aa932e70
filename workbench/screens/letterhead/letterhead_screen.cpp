// SPDX-License-Identifier: MIT
#include "screens/letterhead/letterhead_screen.h"

#include <array>
#include <string_view>

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"
#include "model/letterhead/letterhead_form.h"
#include "model/output/print_text.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "screens/letterhead/centring.h"

namespace {

// One prompt for each letterhead line, in order: prompt i fills wb.Letterhead[i].
constexpr std::array<std::string_view, 5> kUpdatePrompts = {
    "Enter 1st Line, Name or Company      ",      "Enter 2nd Line, 1st Part of Address  ",
    "Enter 3rd Line, 2nd Part of Address  ",      "Enter 4th Line, City, State ZIP      ",
    "Enter 5th Line, (Area Code) Phone Number  ",
};

constexpr Prompt kUpdateQuestion{
    .row = 11,
    .column = 5,
    .text = "This is what's on File! Do you want to UpDate it?     Y/N",
    .cursorColumn = 56};

// Reads FILE.DAT into the letterhead and shows its lines centred on rows 5 to 9.
void ShowLetterheadFromFile(Workbench& wb) {
  Screen& screen = wb.console.screen;
  screen.ClearView();
  screen.Locate(10, 35);  // a failure's message starts here
  ReadLetterheadFile(wb.console.directory, wb.Letterhead, wb.console.fileEncoding);
  // Line k goes to row 4 + k, so rows 5 to 9. A 20-character line has a difference of 60, so
  // CentringColumn gives column 30.
  for (int k = 1; k <= 5; ++k) {
    const std::string& line = wb.Letterhead[k - 1];
    screen.Locate(4 + k, CentringColumn(line.size()));
    PrintText(screen, {line}, LineEnd::kNewLine);
  }
}

}  // namespace

// After each update the file is written and then read back and shown again, so what stands on the
// screen is what the file holds. Any key but Y, Enter among them, leaves for a full redraw of the
// main menu, since this screen cleared the view.
Step LetterheadScreen(Workbench& wb) {
  Location location(location_number::kScreens);
  Screen& screen = wb.console.screen;
  for (;;) {
    ShowLetterheadFromFile(wb);
    ShowPrompt(screen, kUpdateQuestion);
    if (ReadMenuKey(wb.console) != "Y") return Step::kMainMenuRedraw;
    // Moves off the question's row before the first prompt is shown.
    screen.NewLine();
    for (std::size_t i = 0; i < kUpdatePrompts.size(); ++i)
      wb.Letterhead[i] = InputLine(wb.console, kUpdatePrompts[i]);
    WriteLetterheadFile(wb.console.directory, wb.Letterhead, wb.console.fileEncoding);
  }
}
