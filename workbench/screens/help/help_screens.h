// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Key H: the help menu and its ring of six pages.
Step HelpMenu(Workbench& wb);
