// SPDX-License-Identifier: MIT
#include "devices/terminal/terminfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "scoped_term.h"

namespace {

// Turns every capability field into one string, so a failing case prints both sets side by side
// and fields that a row leaves at their defaults are still compared.
std::string Describe(const TerminalCapabilities& c) {
  return std::to_string(c.colors) + (c.indexedColors ? " indexed" : "") +
         (c.columnAddress ? " column" : "") + (c.hidesCursor ? " hides" : "") +
         (c.cursorShape ? " shape" : "") + (c.bold ? " bold" : "") + (c.blink ? " blink" : "") +
         (c.reverse ? " reverse" : "");
}

// Each terminal gets what its own entry says it has, beyond the ANSI cursor addressing that all
// of them share.
TEST(TerminalCapabilities, ComeFromTheTerminfoEntry) {
  // Each row names a TERM value and its expected capabilities; the designated initializers set
  // only the fields that differ from the defaults, so the empty {} for xterm-256color expects
  // every default.
  const struct {
    const char* term;
    TerminalCapabilities capabilities;
  } cases[] = {
      {"xterm-256color", {}},
      {"xterm", {.colors = 8}},
      // Its entry sets every colour by index (SGR 38;5;n).
      {"rxvt-unicode-256color", {.colors = 256, .indexedColors = true, .cursorShape = false}},
      {"rxvt-unicode", {.colors = 88, .indexedColors = true, .cursorShape = false}},
      {"linux", {.colors = 8, .cursorShape = false}},
      {"vt100", {.colors = 0, .columnAddress = false, .hidesCursor = false, .cursorShape = false}},
      {"xterm-mono",
       {.colors = 0,
        .columnAddress = false,
        .hidesCursor = false,
        .cursorShape = false,
        .blink = false}},
      {"sun",
       {.colors = 0,
        .columnAddress = false,
        .hidesCursor = false,
        .cursorShape = false,
        .bold = false,
        .blink = false}},
  };
  for (const auto& c : cases) {
    ScopedTerm term(std::string(c.term));
    // Comparing descriptions rather than the structs gives a readable failure message, tagged with
    // the terminal's name.
    EXPECT_EQ(Describe(ReadTerminalCapabilities(STDOUT_FILENO)), Describe(c.capabilities))
        << c.term;
  }
}

TEST(TerminalCapabilities, TerminalsThatCannotShowTheScreenAreRefused) {
  // An empty optional leaves TERM unset and prints as "(unset)" on failure; the other cases are an
  // empty name, entries judged unable to show the screen, and a name with no terminfo entry at
  // all.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"dumb"}, std::optional<std::string>{"vt52"},
        std::optional<std::string>{"no-such-terminal"}}) {
    ScopedTerm term(value);
    EXPECT_THROW(ReadTerminalCapabilities(STDOUT_FILENO), TerminalUnsuitable)
        << value.value_or("(unset)");
  }
}

}  // namespace
