// SPDX-License-Identifier: MIT
#include "app/driver.h"

#include <string>

#include "model/failure/failure.h"
#include "model/output/print_text.h"
#include "screens/equation/calculation_screen.h"
#include "screens/error_trap/error_trap.h"
#include "screens/help/help_screens.h"
#include "screens/language/language_screen.h"
#include "screens/letterhead/letterhead_screen.h"
#include "screens/menu/main_menu.h"
#include "screens/quantities/quantity_screens.h"
#include "screens/report/report_screen.h"

namespace {

// A failure raised while the error trap itself runs: it is not trapped again.
struct UntrappedFailure {
  Failure failure;
};

constexpr int kExitNormal = 0;
constexpr int kExitUntrapped = 1;
constexpr int kExitBreak = 130;

// Maps each step to its screen function; kEnd, and any value not listed, gives kEnd.
Step Run(Workbench& wb, Step step) {
  switch (step) {
    case Step::kMainMenu:
      return MainMenu(wb);
    case Step::kMainMenuRedraw:
      return MainMenuRedraw(wb);
    case Step::kMainMenuPrompt:
      return MainMenuPrompt(wb);
    case Step::kLanguage:
      return LanguageScreen(wb);
    case Step::kPeople:
      return PeopleScreen(wb);
    case Step::kSourceStatements:
      return SourceStatementsScreen(wb);
    case Step::kProjectHours:
      return ProjectHoursScreen(wb);
    case Step::kCalculation:
      return CalculationScreen(wb);
    case Step::kReport:
      return ReportScreen(wb);
    case Step::kHelp:
      return HelpMenu(wb);
    case Step::kLetterhead:
      return LetterheadScreen(wb);
    case Step::kEnd:
      break;
  }
  return Step::kEnd;
}

// The wrapper is not a Failure, so RunTrapped's catch cannot take it and it reaches the outer
// handler in RunWorkbench.
Step Trap(Workbench& wb, const Failure& failure) {
  try {
    return ErrorTrap(wb, failure);
  } catch (const Failure& inner) {
    throw UntrappedFailure{inner};
  }
}

// Runs one step; a failure goes to the trap, which names where to go on.
Step RunTrapped(Workbench& wb, Step step) {
  try {
    if (step == Step::kEnd) return step;
    return Run(wb, step);
  } catch (const Failure& failure) {
    return Trap(wb, failure);
  }
}

}  // namespace

int RunWorkbench(Workbench& wb) {
  int exitCode = kExitNormal;
  try {
    Step next = Step::kMainMenu;
    try {
      // A failure during start-up goes to the trap as well, which picks the first step in place of
      // the main menu.
      StartUp(wb);
    } catch (const Failure& failure) {
      next = Trap(wb, failure);
    }
    while (next != Step::kEnd) next = RunTrapped(wb, next);
  } catch (const UntrappedFailure& untrapped) {
    // Prints the failure's text and where it happened on a fresh line of the screen, then ends
    // with the untrapped exit code.
    Screen& screen = wb.console.screen;
    screen.NewLine();
    PrintText(
        screen,
        {std::string(FailureText(untrapped.failure.code)) + " in", untrapped.failure.location},
        LineEnd::kNewLine);
    exitCode = kExitUntrapped;
  } catch (const BreakRequested&) {
    exitCode = kExitBreak;
  }
  // Runs after a normal end, an untrapped failure and a break alike; any other exception leaves
  // before this line.
  wb.console.printer.Port().Close();  // EndProgram: every open file is closed
  return exitCode;
}
