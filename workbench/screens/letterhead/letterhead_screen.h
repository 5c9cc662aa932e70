#pragma once
#include "workbench.h"

// Ctrl-S: shows the letterhead from FILE.DAT and offers to update it.
Step LetterheadScreen(Workbench& wb);
