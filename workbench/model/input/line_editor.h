// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <string_view>

#include "model/console/console.h"

// Shows the prompt (and "? " unless noQuestionMark), reads a line with the line editor and
// returns it as a single-precision number; bad input gets "Redo from start" and is asked again.
float InputValue(Console& console, std::string_view prompt, bool noQuestionMark, bool stayOnLine);

// Shows the prompt unchanged, reads a line with the line editor and returns all of it.
std::string InputLine(Console& console, std::string_view prompt);
