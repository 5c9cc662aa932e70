// SPDX-License-Identifier: MIT
#pragma once
#include <stdexcept>

// What the user's terminal can do, as its terminfo entry (named by TERM) says. The workbench
// draws with ANSI (ECMA-48) sequences, which every terminal it accepts understands for cursor
// addressing, erasing and the attributes it has; the rest is used only where the entry says
// the terminal has it. The defaults are those of an xterm.
struct TerminalCapabilities {
  int colors = 256;            // 0: none; fewer than 16 lacks the bright forms
  bool indexedColors = false;  // colours set by SGR 38;5;n and 48;5;n only (rxvt-unicode)
  bool columnAddress = true;   // CSI n G moves along a row (hpa)
  bool hidesCursor = true;     // CSI ? 25 l and h hide and show the cursor (civis, cnorm)
  bool cursorShape = true;     // CSI n SP q sets the cursor's shape (Ss)
  bool bold = true;            // SGR 1
  bool blink = true;           // SGR 5
  bool reverse = true;         // SGR 7
};

// The terminal cannot show the workbench: TERM is unset, unknown to terminfo, or names a
// terminal that cannot place the cursor with ANSI sequences (such as "dumb" or "vt52").
struct TerminalUnsuitable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the capabilities of the terminal on outputFd from the terminfo database. Throws
// TerminalUnsuitable when the workbench cannot be shown on it.
TerminalCapabilities ReadTerminalCapabilities(int outputFd);
