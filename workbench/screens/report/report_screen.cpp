// SPDX-License-Identifier: MIT
#include "screens/report/report_screen.h"

#include <string>
#include <variant>
#include <vector>

#include "model/equation/software_equation.h"
#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"
#include "model/masks/print_using.h"
#include "model/output/print_text.h"
#include "model/ports/keys.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "screens/report/proposal_printout.h"

namespace {

// Width of the description field; the summary cuts the shown description to the same width with
// substr.
constexpr int kDescriptionLength = 70;

constexpr ScreenText kReportTitle{5, 37, palette::kPrompt, "REPORT"};

constexpr ScreenText kDescriptionQuestion{6, 5, palette::kPrompt,
                                          "Enter Description of Software Project!"};
constexpr ScreenText kRateQuestion{8, 5, palette::kPrompt,
                                   "Enter the Dollar amount charged per Hour!"};

// Asks the description on row 7 and the rate on row 9, each question placed one row above its
// field.
void EnterDescriptionAndRate(Workbench& wb) {
  ReportState& report = wb.report;
  ShowTexts(wb.console.screen, {{kDescriptionQuestion}});
  report.ProjectDescription = EnterText(wb.console, 7, 5, kDescriptionLength);
  // An empty answer still clears ProjectDescription, but ShownDescription keeps the last non-empty
  // text, so the summary goes on showing it.
  if (!report.ProjectDescription.empty()) report.ShownDescription = report.ProjectDescription;
  ShowTexts(wb.console.screen, {{kRateQuestion}});
  // The rate field is five characters wide.
  report.HourlyRate = EnterNumber(wb.console, 9, 5, 5);
}

// Values of the summary written through a print mask.
struct Masked {
  // The mask's placeholders are filled from values in order, as PrintUsingItems walks the range
  // from begin to end.
  std::string_view mask;
  std::vector<MaskItem> values;
};

// A row of the summary: its words and values, one after another from column 5.
struct SummaryRow {
  int row;
  std::vector<std::variant<PrintItem, Masked>> pieces;
};

// Every piece is written where the last one stopped, starting at column 5. Masked pieces use
// LineEnd::kStay so that following text continues on the same row.
void ShowSummaryRow(Screen& screen, const SummaryRow& line) {
  screen.Locate(line.row, 5);
  for (const auto& piece : line.pieces) {
    if (const auto* masked = std::get_if<Masked>(&piece))
      PrintUsingItems(screen, masked->mask, masked->values.data(),
                      masked->values.data() + masked->values.size(), LineEnd::kStay);
    else
      PrintText(screen, {std::get<PrintItem>(piece)});
  }
}

void ShowSummary(Workbench& wb) {
  const Quantities& quantities = wb.quantities;
  // Rows are fixed from 6 to 14. Row 12 mixes text and two masks, so hours and statements sit
  // inline between their words.
  const SummaryRow rows[] = {
      {6, {"This Software Project is Described as:"}},
      {7, {wb.report.ShownDescription.substr(0, kDescriptionLength)}},
      {9,
       {"The Software Language Proposed is ", wb.LanguageName, " with a Constant of ",
        quantities.LanguageConstant}},
      {10,
       {"Our Efficiency in that Language is",
        Masked{" #.##_(##.#_%_)",
               {quantities.Efficiency, EfficiencyPercent(quantities.Efficiency)}}}},
      {11, {"For the above Project, the Time and Number of Source Statements are"}},
      {12,
       {"estimated at", Masked{" ####.#", {quantities.ProjectHours}}, " Hours and",
        Masked{" ######", {quantities.SourceStatements}}, " Source Statements"}},
      {14, {"The Estimated cost of this Project is $", Masked{"####.#", {EstimatedCost(wb)}}}},
  };
  for (const SummaryRow& row : rows) ShowSummaryRow(wb.console.screen, row);
}

// The keys of the report's menu and what each one changes.
constexpr KeyItem kChangeItems[] = {
    {18, 40, 'D', " - Description or Dollar Amount"},
    {19, 40, 'S', " - Software Equation"},
    {20, 40, 'P', " - Print Report"},
};
constexpr auto kChangeMenu = KeyItemTexts(kChangeItems);
// The prompt starts at column 2, so "What to Change?" ends at column 16. Cursor column 19 puts the
// cursor in the blank gap before "<RET> to Menu".
constexpr Prompt kChangePrompt{.row = 19,
                               .column = 2,
                               .text = "What to Change?     <RET> to Menu",
                               .cursorColumn = 19,
                               .cursorVisible = 1};

void ShowChangeMenu(Screen& screen) {
  ShowTexts(screen, kChangeMenu);
  ShowPrompt(screen, kChangePrompt);
}

void EnterCustomer(Workbench& wb) {
  Screen& screen = wb.console.screen;
  ReportState& report = wb.report;
  for (int i = 0; i < 3; ++i) screen.NewLine();
  report.CustomerName = InputLine(wb.console, "Enter Customers Name!");
  // Both address lines use the same question, and each answer is stored in its own field.
  report.CustomerAddress1 = InputLine(wb.console, "Enter Customers Address!");
  report.CustomerAddress2 = InputLine(wb.console, "Enter Customers Address!");
  report.CustomerCity = InputLine(wb.console, "Enter City, State and ZIP!");
  report.Salutation = InputLine(wb.console, "Enter the Saluatations");
}

}  // namespace

Step ReportScreen(Workbench& wb) {
  Location location(location_number::kScreens);
  Screen& screen = wb.console.screen;
  // The title sits on row 5, inside this first view, so it is cleared and drawn only once per
  // visit.
  screen.SetView(3, 23);
  screen.ClearView();
  ShowTexts(screen, {{kReportTitle}});
  screen.NewLine();
  // Only D goes round again. Description and rate are asked once more over the summary, then rows
  // 6 to 22 are cleared and the summary is rebuilt with the new values.
  for (;;) {
    EnterDescriptionAndRate(wb);
    // Starting the view at row 6 keeps the title on row 5 through every redraw.
    screen.SetView(6, 22);
    screen.ClearView();
    ShowSummary(wb);
    ShowChangeMenu(screen);
    const std::string choice = ReadMenuKey(wb.console);
    if (choice == "D") continue;  // asked again over the summary
    if (choice[0] == key::kEnter) screen.ClearView();
    // P first gathers the customer block that the printout uses, then prints, then returns to the
    // main menu like every other key except D.
    if (choice == "P") {
      EnterCustomer(wb);
      PrintProposal(wb);
    }
    return Step::kMainMenu;  // Enter, S, after a printout, and any other key
  }
}
