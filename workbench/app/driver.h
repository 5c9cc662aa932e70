// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Runs the workbench from start-up to its end and returns the exit code. The loop owns every
// jump between screens and hands each failure to the error trap.
int RunWorkbench(Workbench& wb);
