#include "report/report_screen.h"

// Not built yet: goes straight back to the main-menu prompt.
Step ReportScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
