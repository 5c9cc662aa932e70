#include "letterhead/letterhead_screen.h"

// Not built yet: goes straight back to the main-menu prompt.
Step LetterheadScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
