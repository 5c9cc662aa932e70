#pragma once
#include <stdexcept>

// What the user's terminal can do, as its terminfo entry (named by TERM) says.
struct TerminalCapabilities {
  int colors;  // colours the terminal can show; fewer than 16 lacks the bright forms
};

// The terminal cannot show the workbench: TERM is unset, unknown to terminfo, or names a
// terminal that cannot place the cursor (such as "dumb").
struct TerminalUnsuitable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the capabilities of the terminal on outputFd from the terminfo database. Throws
// TerminalUnsuitable when the workbench cannot be shown on it.
TerminalCapabilities ReadTerminalCapabilities(int outputFd);
