// SPDX-License-Identifier: MIT
// KOVADRIN on the terminals users have: what terminfo says, pastes, small windows, signals,
// whole frames and the shell's screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "workbench_fixture.h"

namespace {

using std::chrono::milliseconds;

class KovadrinTerminal : public WorkbenchDirectory {
 protected:
  SessionOptions WithTerm(const std::string& term, int rows = 25, int columns = 80) const {
    SessionOptions options = Options(rows, columns);
    options.environment.push_back(term);
    return options;
  }

  static std::size_t Count(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  // The screen's text as words with single spaces between them, as a wrapped notice reads.
  static std::string Words(const TerminalSession& session) {
    std::string words;
    for (int row = 1; row <= session.Screen().Rows(); ++row) {
      for (char c : session.Screen().RowText(row) + " ") {
        if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
      }
    }
    return words;
  }
};

TEST_F(KovadrinTerminal, RefusesATerminalThatCannotPlaceTheCursor) {
  for (const std::string term :
       {"TERM", "TERM=", "TERM=dumb", "TERM=vt52", "TERM=no-such-terminal-here"}) {
    TerminalSession session(WithTerm(term));
    EXPECT_EQ(session.WaitForExit(), 1) << term;
    const std::string& output = session.Output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << term << ": " << output;
    EXPECT_NE(output.find("TERM"), std::string::npos) << term << ": " << output;
    EXPECT_EQ(Count(output, "\n"), 1u) << term << ": " << output;  // one line
    EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes())) << term;
  }
}

// xterm's own entry has eight colours: the bright foregrounds come out bold.
TEST_F(KovadrinTerminal, EightColourTerminalShowsBrightColoursAsBold) {
  TerminalSession session(WithTerm("TERM=xterm"));
  ASSERT_TRUE(WaitForMainMenu(session)) << session.Output();
  const VirtualScreen& screen = session.Screen();
  EXPECT_EQ(screen.ColorsAt(13, 20), (VirtualScreen::Colors{3, 0, false}));  // yellow
  EXPECT_TRUE(screen.BoldAt(13, 20));
  EXPECT_EQ(screen.ColorsAt(3, 22).foreground, 4);  // light blue
  EXPECT_TRUE(screen.BoldAt(3, 22));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// Terminals without colours get none; the menu's key letters and the computed figures stand
// out (in bold, or in reverse on a terminal without bold) from the plain text around them.
TEST_F(KovadrinTerminal, TerminalsWithoutColoursGetNone) {
  for (const std::string term : {"vt100", "xterm-mono", "sun"}) {
    TerminalSession session(WithTerm("TERM=" + term, 30, 100));
    ASSERT_TRUE(WaitForMainMenu(session)) << term << session.Output();
    session.Type("ct");
    ASSERT_TRUE(session.WaitForText(16, 49, "  57.3")) << term;
    const VirtualScreen& screen = session.Screen();
    const auto standsOut = [&](int row, int column) {
      return screen.BoldAt(row, column) || screen.ReverseAt(row, column);
    };
    EXPECT_TRUE(standsOut(4, 12)) << term;    // "L" of Language
    EXPECT_FALSE(standsOut(4, 13)) << term;   // "anguage"
    EXPECT_TRUE(standsOut(16, 54)) << term;   // the hours worked out
    EXPECT_FALSE(standsOut(14, 35)) << term;  // their column header
    for (const auto& [row, column] : {std::pair{4, 12}, std::pair{3, 10}, std::pair{1, 81}})
      EXPECT_EQ(screen.ColorsAt(row, column), (VirtualScreen::Colors{-1, -1, false})) << term;
    session.Type("\r\r");
    EXPECT_EQ(session.WaitForExit(), 0) << term;
    EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes())) << term;
  }
}

TEST_F(KovadrinTerminal, PastedTextIsTypedIntoEntriesAndIgnoredByMenus) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\x1b[200~m\r\x1b[201~");  // at the menu: no command, no end
  session.Pump(milliseconds(300));
  ASSERT_TRUE(session.Running());
  EXPECT_EQ(session.Text(16, 10, 8), "        ");

  session.Type("m");
  ASSERT_TRUE(session.WaitForText(16, 10, "How many Manhours(# of people)? "));
  session.Type("\x1b[200~4\r\n2\x1b[201~");  // the line end inside the paste is dropped
  ASSERT_TRUE(session.WaitForText(16, 42, "42"));
  session.Pump(milliseconds(200));
  EXPECT_EQ(session.Text(16, 42, 4), "42  ");
  EXPECT_EQ(session.Text(13, 20, 6), "What's");
  EXPECT_EQ(session.Screen().CursorState().row, 16);  // still in the entry
  session.Type("\r");
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);

  // Bracketed paste was on while the workbench ran, and is off again at the end.
  const std::string& output = session.Output();
  ASSERT_NE(output.find("\x1b[?2004h"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?2004l"), output.rfind("\x1b[?2004h"));
}

TEST_F(KovadrinTerminal, KeysAreNotActedOnWhileTheTerminalIsTooSmall) {
  TerminalSession session(Options(24, 80));
  ASSERT_TRUE(session.WaitForText(1, 1, "KOVADRIN needs a terminal")) << session.Output();
  EXPECT_NE(Words(session).find("until then keys are ignored, and Ctrl-C ends KOVADRIN."),
            std::string::npos)
      << Words(session);
  session.Pump(milliseconds(2500));  // the splash's time passes meanwhile
  session.Type("m7\r\r");
  session.Pump(milliseconds(300));
  ASSERT_TRUE(session.Running());

  session.Resize(25, 80);
  ASSERT_TRUE(WaitForMainMenu(session)) << Words(session);
  session.Pump(milliseconds(300));
  EXPECT_EQ(session.Text(16, 10, 8), "        ");  // no entry was opened
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(KovadrinTerminal, CtrlCEndsTheWorkbenchWhileTheTerminalIsTooSmall) {
  TerminalSession session(Options(24, 80));
  ASSERT_TRUE(session.WaitForText(1, 1, "KOVADRIN needs a terminal"));
  session.Type("\x03");
  EXPECT_EQ(session.WaitForExit(), 130);
  EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes()));
  EXPECT_TRUE(session.Screen().CursorState().visible);
}

// Signals whose default action ends a process, beyond the ones a terminal sends.
TEST_F(KovadrinTerminal, EveryFatalSignalHandsTheTerminalBack) {
  for (int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGXCPU, SIGRTMIN + 2}) {
    TerminalSession session(Options());
    ASSERT_TRUE(session.WaitForText(11, 10, "A Tool for Planning")) << signal;
    ASSERT_FALSE(SameModes(session.Modes(), session.InitialModes())) << signal;
    session.Signal(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes())) << signal;
    const std::string& output = session.Output();
    EXPECT_GT(output.rfind("\x1b[?2004l"), output.rfind("\x1b[?2004h")) << signal;
    EXPECT_EQ(output.substr(output.rfind("\x1b[0m")).find("\x1b[3"), std::string::npos) << signal;
    EXPECT_TRUE(session.Screen().CursorState().visible) << signal;
  }
}

// A crash hands the terminal back before the program ends as the signal means (no core file is
// written: its size limit is 0; a sanitizer's own fault handler is kept out of the way).
TEST_F(KovadrinTerminal, CrashSignalsHandTheTerminalBack) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-c", "ulimit -c 0; exec \"$0\"", KOVADRIN_PATH};
    options.environment.push_back(
        "ASAN_OPTIONS=verify_asan_link_order=0:handle_segv=0:handle_abort=0");
    TerminalSession session(options);
    ASSERT_TRUE(WaitForMainMenu(session)) << signal;
    session.Signal(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes())) << signal;
    EXPECT_TRUE(session.Screen().CursorState().visible) << signal;
    EXPECT_EQ(session.Text(13, 20, 6), "What's") << signal;  // the screen stays
  }
}

// Stopped by SIGSTOP (which no program can catch), the workbench may find on continuing that a
// shell took the terminal back and wrote on it: it takes raw mode again and repaints it all.
TEST_F(KovadrinTerminal, StoppedAndContinuedItTakesTheTerminalAgain) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Signal(SIGSTOP);
  session.Pump(milliseconds(100));
  session.SetModes(session.InitialModes());
  session.WriteToTerminal("\x1b[0m\x1b[H\x1b[2J$ fg\r\n");
  ASSERT_TRUE(session.WaitForText(1, 1, "$ fg"));
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitForText(13, 20, kPrompt)) << session.Output();
  EXPECT_EQ(session.Text(1, 36, 8), "KOVADRIN");
  EXPECT_FALSE(SameModes(session.Modes(), session.InitialModes()));
  session.Type("m");  // keys work as before: no echo, no line editing
  ASSERT_TRUE(session.WaitForText(16, 10, "How many Manhours(# of people)? "));
  session.Type("7\r");
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes()));
}

// The terminal closed: the hang-up ends the workbench at once; where SIGHUP is ignored (nohup),
// the workbench sees the terminal gone and ends by itself rather than wait on it forever.
TEST_F(KovadrinTerminal, ClosedTerminalEndsTheWorkbench) {
  for (const bool hangUpIgnored : {false, true}) {
    SessionOptions options = Options();
    options.program = "/bin/sh";
    options.arguments = {"-c", hangUpIgnored ? "trap '' HUP; exec \"$0\"" : "exec \"$0\"",
                         KOVADRIN_PATH};
    TerminalSession session(options);
    ASSERT_TRUE(WaitForMainMenu(session)) << hangUpIgnored;
    session.HangUp();
    EXPECT_EQ(session.WaitForExit(milliseconds(5000)), hangUpIgnored ? 1 : 128 + SIGHUP)
        << hangUpIgnored;
  }
}

// Each frame reaches the terminal between the begin and end of synchronized output.
TEST_F(KovadrinTerminal, FramesAreSentWhole) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("h");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(13, 20, 6) != "What's"; }));
  session.Type("\r");
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);

  const std::string& output = session.Output();
  const std::size_t begins = Count(output, "\x1b[?2026h");
  EXPECT_GE(begins, 3u);
  EXPECT_EQ(Count(output, "\x1b[?2026l"), begins);
  // Nothing is drawn between one frame and the next.
  for (std::size_t end = output.find("\x1b[?2026l"); end != std::string::npos;
       end = output.find("\x1b[?2026l", end + 1)) {
    const std::size_t next = output.find("\x1b[?2026h", end);
    if (next == std::string::npos) break;  // the farewell follows the last frame
    EXPECT_EQ(next, end + 8) << end;
  }
  EXPECT_LT(output.find("\x1b[?2026h"), output.find("\x1b[2J"));
}

// What the shell showed goes into the scrollback before the first frame covers it.
TEST_F(KovadrinTerminal, TheShellsScreenIsKeptInTheScrollback) {
  SessionOptions options = Options();
  options.program = "/bin/sh";
  options.arguments = {"-c", "printf 'shell line one\\r\\nshell line two\\r\\n'; exec \"$0\"",
                       KOVADRIN_PATH};
  TerminalSession session(options);
  ASSERT_TRUE(WaitForMainMenu(session)) << session.Output();
  // Just the rows above the cursor, with no blank rows padding them.
  EXPECT_EQ(session.Screen().Scrollback(),
            (std::vector<std::string>{"shell line one", "shell line two"}));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
