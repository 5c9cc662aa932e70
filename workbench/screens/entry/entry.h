// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "model/console/console.h"

// The workbench's own keyboard conventions: single-stroke menu keys, multi-stroke fields.

// Waits for one keystroke and returns it upper-cased (never empty, nothing echoed).
std::string ReadMenuKey(Console& console);
// The text with a to z turned into A to Z.
std::string UpperCase(std::string_view text);
// Multi-stroke text entry over a field of "*" at row, column, at most length characters.
std::string EnterText(Console& console, int row, int column, int length);
// Multi-stroke number entry over a field of "#" at row, column.
float EnterNumber(Console& console, int row, int column, int width);
// Shows "Hit SPACE Bar to Continue!" on row 21 and waits for any key; returns its first code.
int WaitForSpace(Console& console);
