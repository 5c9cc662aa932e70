// SPDX-License-Identifier: MIT
#pragma once
#include "state/workbench.h"

// Key L: the language menu and its sub-menus, then the efficiency question.
Step LanguageScreen(Workbench& wb);
