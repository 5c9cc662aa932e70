#include "equation/calculation_screen.h"

// Not built yet: goes straight back to the main-menu prompt.
Step CalculationScreen(Workbench&) {
  return Step::kMainMenuPrompt;
}
