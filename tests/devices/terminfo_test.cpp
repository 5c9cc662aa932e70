#include "devices/terminal/terminfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "scoped_term.h"

namespace {

TEST(TerminalCapabilities, ColoursComeFromTheTerminfoEntry) {
  const struct {
    const char* term;
    int colors;
  } cases[] = {{"xterm-256color", 256}, {"xterm", 8}, {"linux", 8}, {"vt100", 0}};
  for (const auto& c : cases) {
    ScopedTerm term(std::string(c.term));
    EXPECT_EQ(ReadTerminalCapabilities(STDOUT_FILENO).colors, c.colors) << c.term;
  }
}

TEST(TerminalCapabilities, TerminalsThatCannotShowTheScreenAreRefused) {
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"dumb"}, std::optional<std::string>{"no-such-terminal"}}) {
    ScopedTerm term(value);
    EXPECT_THROW(ReadTerminalCapabilities(STDOUT_FILENO), TerminalUnsuitable)
        << value.value_or("(unset)");
  }
}

}  // namespace
