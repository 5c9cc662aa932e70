#include "screens/report/report_screen.h"

#include <string>

#include "model/equation/software_equation.h"
#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"
#include "model/masks/print_using.h"
#include "model/output/print_text.h"
#include "model/screen/palette.h"
#include "model/screen/screen_text.h"
#include "screens/entry/entry.h"
#include "screens/report/proposal_printout.h"

namespace {

constexpr int kDescriptionLength = 70;

void EnterDescriptionAndRate(Workbench& wb) {
  Screen& screen = wb.console.screen;
  ReportState& report = wb.report;
  screen.Locate(6, 5);
  PrintText(screen, {"Enter Description of Software Project!"});
  report.ProjectDescription = EnterText(wb.console, 7, 5, kDescriptionLength);
  if (!report.ProjectDescription.empty()) report.ShownDescription = report.ProjectDescription;
  screen.Locate(8, 5);
  PrintText(screen, {"Enter the Dollar amount charged per Hour!"});
  report.HourlyRate = EnterNumber(wb.console, 9, 5, 5);
}

void ShowSummary(Workbench& wb) {
  Screen& screen = wb.console.screen;
  screen.Locate(6, 5);
  PrintText(screen, {"This Software Project is Described as:"});
  screen.Locate(7, 5);
  PrintText(screen, {wb.report.ShownDescription.substr(0, kDescriptionLength)});
  screen.Locate(9, 5);
  PrintText(screen, {"The Software Language Proposed is ", wb.LanguageName, " with a Constant of ",
                     wb.quantities.LanguageConstant});
  screen.Locate(10, 5);
  PrintText(screen, {"Our Efficiency in that Language is"});
  PrintUsing(screen, " #.##_(##.#_%_)",
             {wb.quantities.Efficiency, EfficiencyPercent(wb.quantities.Efficiency)});
  screen.Locate(11, 5);
  PrintText(screen, {"For the above Project, the Time and Number of Source Statements are"});
  screen.Locate(12, 5);
  PrintText(screen, {"estimated at"});
  PrintUsing(screen, " ####.#", {wb.quantities.ProjectHours});
  PrintText(screen, {" Hours and"});
  PrintUsing(screen, " ######", {wb.quantities.SourceStatements});
  PrintText(screen, {" Source Statements"});
  screen.Locate(14, 5);
  PrintText(screen, {"The Estimated cost of this Project is $"});
  PrintUsing(screen, "####.#", {EstimatedCost(wb)});
}

// The keys of the report's menu and what each one changes.
constexpr ScreenText kChangeMenu[] = {
    {18, 40, palette::kKey, "D"}, {18, 41, palette::kItem, " - Description or Dollar Amount"},
    {19, 40, palette::kKey, "S"}, {19, 41, palette::kItem, " - Software Equation"},
    {20, 40, palette::kKey, "P"}, {20, 41, palette::kItem, " - Print Report"},
};

void ShowChangeMenu(Screen& screen) {
  ShowTexts(screen, kChangeMenu);
  screen.SetColor(palette::kKey);
  screen.Locate(19, 2);
  PrintText(screen, {"What to Change?     <RET> to Menu"});
  screen.Locate(19, 19, 1);
}

void EnterCustomer(Workbench& wb) {
  Screen& screen = wb.console.screen;
  ReportState& report = wb.report;
  for (int i = 0; i < 3; ++i) screen.NewLine();
  report.CustomerName = InputLine(wb.console, "Enter Customers Name!");
  report.CustomerAddress1 = InputLine(wb.console, "Enter Customers Address!");
  report.CustomerAddress2 = InputLine(wb.console, "Enter Customers Address!");
  report.CustomerCity = InputLine(wb.console, "Enter City, State and ZIP!");
  report.Salutation = InputLine(wb.console, "Enter the Saluatations");
}

}  // namespace

Step ReportScreen(Workbench& wb) {
  Location location(location_number::kScreens);
  Screen& screen = wb.console.screen;
  screen.SetView(3, 23);
  screen.ClearView();
  screen.Locate(5, 37);
  PrintText(screen, {"REPORT"}, LineEnd::kNewLine);
  for (;;) {
    EnterDescriptionAndRate(wb);
    screen.SetView(6, 22);
    screen.ClearView();
    ShowSummary(wb);
    ShowChangeMenu(screen);
    const std::string choice = ReadMenuKey(wb.console);
    if (choice == "D") continue;  // asked again over the summary
    if (choice == "\r") screen.ClearView();
    if (choice == "P") {
      EnterCustomer(wb);
      PrintProposal(wb);
    }
    return Step::kMainMenu;  // Enter, S, after a printout, and any other key
  }
}
