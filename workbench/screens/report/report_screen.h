// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Key R: description and rate, the summary, the change menu and the printed proposal.
Step ReportScreen(Workbench& wb);
