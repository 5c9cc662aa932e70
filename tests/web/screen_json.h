// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "virtual_screen.h"

// A screen as the browser tests compare it, one line of JSON: the check's script line, the rows'
// text, each cell's PC foreground and background colour (-1 for the terminal's default) and
// blink, and the cursor. The page's screen() gives the same form.
std::string ScreenJson(const VirtualScreen& screen, int line);
