// SPDX-License-Identifier: MIT
#pragma once
#include "model/console/console.h"
#include "state/workbench.h"

// Start-up: start-up values, screen set-up, title, bottom line and the 20-second splash.
void StartUp(Workbench& wb);

// The main menu's three entry points. Each ends in the prompt loop and returns the screen
// chosen there, or the end.
Step MainMenu(Workbench& wb);
Step MainMenuRedraw(Workbench& wb);
Step MainMenuPrompt(Workbench& wb);

// A framed panel: rows top to top + height + 1, columns left to left + width + 1.
void DrawBox(Screen& screen, int top, int left, int width, int height, int foreground,
             int background);

// Waits the given seconds by the clock, reading no keys.
void TimedPause(Console& console, float seconds);
