// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Keys M, S and T: one question each.
Step PeopleScreen(Workbench& wb);
Step SourceStatementsScreen(Workbench& wb);
Step ProjectHoursScreen(Workbench& wb);
