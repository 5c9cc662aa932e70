#include "help/help_screens.h"

// Not built yet: goes straight back to the main-menu prompt.
Step HelpMenu(Workbench&) {
  return Step::kMainMenuPrompt;
}
