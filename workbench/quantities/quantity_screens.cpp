#include "quantities/quantity_screens.h"

// Not built yet: each goes straight back to the main-menu prompt.
Step PeopleScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
Step SourceStatementsScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
Step ProjectHoursScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
