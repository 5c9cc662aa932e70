#include "devices/terminal/terminfo.h"

#include <curses.h>
#include <stdlib.h>
#include <term.h>

#include <string>

TerminalCapabilities ReadTerminalCapabilities(int outputFd) {
  const char* name = getenv("TERM");
  if (name == nullptr || *name == '\0')
    throw TerminalUnsuitable("KOVADRIN cannot tell what terminal this is: TERM is not set.");
  int status = 0;
  if (setupterm(name, outputFd, &status) != OK)
    throw TerminalUnsuitable("KOVADRIN does not know the terminal TERM=" + std::string(name) +
                             " (it has no terminfo entry).");
  // Every screen is drawn by placing the cursor; a terminal that cannot do so (dumb, a
  // printing terminal, an editor's shell buffer) cannot show it.
  const char* cursorAddress = tigetstr("cup");
  const bool placesCursor =
      cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  const int colors = tigetnum("colors");
  del_curterm(cur_term);
  if (!placesCursor)
    throw TerminalUnsuitable("KOVADRIN needs a full-screen terminal; TERM=" + std::string(name) +
                             " cannot place the cursor.");
  return TerminalCapabilities{colors > 0 ? colors : 0};
}
