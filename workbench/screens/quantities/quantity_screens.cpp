// SPDX-License-Identifier: MIT
#include "screens/quantities/quantity_screens.h"

#include "model/failure/failure.h"
#include "model/failure/location_numbers.h"
#include "model/input/line_editor.h"

namespace {

// Asks one quantity on its row under the main menu and stores the answer as it is.
Step AskQuantity(Workbench& wb, int row, const char* prompt, float& quantity, bool clears) {
  // Confines the view to rows 14 to 23, so the clear and the question stay below the main menu
  // drawn above it.
  Location location(location_number::kScreens);
  Screen& screen = wb.console.screen;
  screen.SetView(14, 23);
  screen.ClearView();
  screen.Locate(row, 10);
  quantity = InputValue(wb.console, prompt, false, false);
  // Only the M question passes false here, so its answer stays on screen; S and T clear it before
  // going back.
  if (clears) screen.ClearView();
  // Goes back to the prompt entry point, not a full redraw of the menu.
  return Step::kMainMenuPrompt;
}

}  // namespace

Step PeopleScreen(Workbench& wb) {
  // M and T ask on row 16 and S on row 18.
  return AskQuantity(wb, 16, "How many Manhours(# of people)", wb.quantities.People, false);
}

Step SourceStatementsScreen(Workbench& wb) {
  return AskQuantity(wb, 18, "Enter the New # of Source Statements!",
                     wb.quantities.SourceStatements, true);
}

Step ProjectHoursScreen(Workbench& wb) {
  return AskQuantity(wb, 16, "Enter the Time from Beginning to End!", wb.quantities.ProjectHours,
                     true);
}
