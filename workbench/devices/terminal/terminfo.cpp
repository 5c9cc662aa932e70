// SPDX-License-Identifier: MIT
#include "devices/terminal/terminfo.h"

#include <curses.h>
#include <stdlib.h>
#include <term.h>

#include <string>
#include <string_view>

namespace {

// A string capability, or nothing when the entry lacks it.
const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A capability's bytes for the given parameters, without the padding ("$<5>") that real
// terminals of old needed after slow operations.
std::string Expanded(const char* capability, int first, int second = 0) {
  if (capability == nullptr) return {};
  const char* bytes = tiparm(capability, first, second);
  std::string out = bytes != nullptr ? bytes : "";
  for (std::size_t start = out.find("$<"); start != std::string::npos; start = out.find("$<")) {
    const std::size_t end = out.find('>', start);
    out.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
  }
  return out;
}

bool Is(const char* capability, std::string_view ansi) {
  return capability != nullptr && Expanded(capability, 0) == ansi;
}

}  // namespace

TerminalCapabilities ReadTerminalCapabilities(int outputFd) {
  const char* name = getenv("TERM");
  if (name == nullptr || *name == '\0')
    throw TerminalUnsuitable("KOVADRIN cannot tell what terminal this is: TERM is not set.");
  int status = 0;
  if (setupterm(name, outputFd, &status) != OK)
    throw TerminalUnsuitable("KOVADRIN does not know the terminal TERM=" + std::string(name) +
                             " (it has no terminfo entry).");
  // Every screen is drawn by placing the cursor with CSI row ; column H; a terminal that cannot
  // (dumb, a printing terminal, an editor's shell buffer) or does it otherwise (a VT52) cannot
  // show it.
  const bool ansiCursor = Expanded(Capability("cup"), 9, 19) == "\x1b[10;20H";
  TerminalCapabilities capabilities;
  // Colours only where the terminal sets them the ANSI way: SGR 30-37 and 40-47 (ECMA-48
  // 8.3.117), or the indexed form SGR 38;5;n and 48;5;n (ITU T.416 as xterm and rxvt-unicode
  // read it), which is then the form sent.
  const int colors = tigetnum("colors");
  const std::string foreground = Expanded(Capability("setaf"), 1);
  const std::string background = Expanded(Capability("setab"), 1);
  const bool ansiColors = foreground == "\x1b[31m" && background == "\x1b[41m";
  const bool indexedColors = foreground == "\x1b[38;5;1m" && background == "\x1b[48;5;1m";
  capabilities.colors = colors >= 8 && (ansiColors || indexedColors) ? colors : 0;
  capabilities.indexedColors = capabilities.colors > 0 && indexedColors;
  capabilities.columnAddress = Expanded(Capability("hpa"), 19) == "\x1b[20G";
  capabilities.hidesCursor = Capability("civis") != nullptr && Capability("cnorm") != nullptr;
  capabilities.cursorShape = Capability("Ss") != nullptr;
  capabilities.bold = Is(Capability("bold"), "\x1b[1m");
  capabilities.blink = Is(Capability("blink"), "\x1b[5m");
  capabilities.reverse = Is(Capability("rev"), "\x1b[7m");
  del_curterm(cur_term);
  if (!ansiCursor)
    throw TerminalUnsuitable("KOVADRIN needs a full-screen ANSI terminal; TERM=" +
                             std::string(name) + " cannot place the cursor with ANSI sequences.");
  return capabilities;
}
