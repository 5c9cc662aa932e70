/*
 * Turns a failure caught by the driver into what the user sees, and every path returns to the main
 * menu. Division by zero prints a hint, then falls through to the general error line. A device
 * fault gets a cleared screen of its own. The two file codes go back silently.
 */
#include "error_trap/error_trap.h"

#include <string>

#include "console/print_text.h"
#include "entry/entry.h"

Step ErrorTrap(Workbench& wb, const Failure& failure) {
  Screen& screen = wb.console.screen;
  switch (failure.code) {
    case error::kDivisionByZero:
      screen.Locate(17, 5);
      PrintText(screen, {" You must select a Language before Calculating a Constant"},
                LineEnd::kNewLine);
      break;
    case error::kDeviceFault:
      screen.ClearView();
      screen.Locate(12, 25);
      PrintText(screen, {"ERROR --> Printer is NOT Ready!"}, LineEnd::kNewLine);
      WaitForSpace(wb.console);
      return Step::kMainMenu;
    case error::kFileAlreadyOpen:
    case error::kFileNotFound:
      // Files are closed as the failing screen unwinds, so nothing is left open here.
      return Step::kMainMenu;
    default:
      break;
  }
  PrintText(screen, {std::string(27, ' ') + "ERR is ", failure.code, " at Line ", failure.location},
            LineEnd::kNewLine);
  WaitForSpace(wb.console);
  return Step::kMainMenu;
}
