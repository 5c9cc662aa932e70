#pragma once
#include "menu/workbench.h"

// Ctrl-S: shows the letterhead from FILE.DAT and offers to update it.
Step LetterheadScreen(Workbench& wb);
