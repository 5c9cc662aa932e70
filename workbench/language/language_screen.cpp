#include "language/language_screen.h"

// Not built yet: goes straight back to the main-menu prompt.
Step LanguageScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
