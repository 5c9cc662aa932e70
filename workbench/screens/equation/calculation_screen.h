// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Key C: the calculation menu; solves the software equation for the quantity chosen.
Step CalculationScreen(Workbench& wb);
