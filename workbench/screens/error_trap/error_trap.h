// SPDX-License-Identifier: MIT
#pragma once
#include "model/failure/failure.h"
#include "state/workbench.h"

// The one handler of every run-time failure: reports it where the code calls for it and
// names the entry point to go on at (always the main menu).
Step ErrorTrap(Workbench& wb, const Failure& failure);
