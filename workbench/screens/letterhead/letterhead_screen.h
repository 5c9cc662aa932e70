// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Ctrl-S: shows the letterhead from FILE.DAT and offers to update it.
Step LetterheadScreen(Workbench& wb);
