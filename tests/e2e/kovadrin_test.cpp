// SPDX-License-Identifier: MIT
// KOVADRIN in a pseudo-terminal of 80x25, read back through a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "workbench_fixture.h"

namespace {

using Colors = VirtualScreen::Colors;
using std::chrono::milliseconds;

// ANSI palette indices of the PC colours the workbench uses.
constexpr int kLightBlue = 12;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 14;
constexpr int kLightRed = 9;
constexpr int kLightMagenta = 13;
constexpr int kYellow = 11;
constexpr int kBrightWhite = 15;
// Black is the background inside the 80x25 grid, and blue is the border painted around it on a
// larger terminal, as the resize test checks.
constexpr int kBlack = 0;
constexpr int kBlue = 4;

// Seeing this at row 11, column 10 is what the tests take as the splash being up.
constexpr const char* kSplashHeadline =
    "A Tool for Planning or Managing Software Development Projects";

class Kovadrin : public WorkbenchDirectory {
 protected:
  static bool WaitForSplash(TerminalSession& session) {
    return session.WaitForText(11, 10, kSplashHeadline);
  }
};

TEST_F(Kovadrin, SplashShowsTitleFrameAndNoticeInTheirColours) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForSplash(session)) << session.Output();
  const VirtualScreen& screen = session.Screen();

  // Text takes a row, a column and a length, all 1-based, so this reads columns 36 to 43 of the
  // top row.
  EXPECT_EQ(session.Text(1, 36, 8), "KOVADRIN");
  EXPECT_EQ(screen.ColorsAt(1, 36), (Colors{kYellow, kBlack, false}));
  EXPECT_EQ(session.Text(2, 26, 27), "A Software Development Tool");
  EXPECT_EQ(screen.ColorsAt(2, 26), (Colors{kLightCyan, kBlack, false}));
  EXPECT_EQ(session.Text(24, 9, 17), "KOVADRIN Vers 4.1");
  EXPECT_EQ(screen.ColorsAt(24, 9).foreground, kYellow);

  EXPECT_EQ(session.Text(10, 3, 3), "┌──");
  EXPECT_EQ(session.Text(10, 77, 2), "─┐");
  EXPECT_EQ(session.Text(15, 3, 1), "│");
  EXPECT_EQ(session.Text(15, 78, 1), "│");
  EXPECT_EQ(session.Text(21, 3, 2), "└─");
  EXPECT_EQ(session.Text(21, 77, 2), "─┘");
  EXPECT_EQ(screen.ColorsAt(10, 3), (Colors{kLightGreen, kBlack, false}));
  EXPECT_EQ(screen.ColorsAt(21, 78), (Colors{kLightGreen, kBlack, false}));

  EXPECT_EQ(screen.ColorsAt(11, 10).foreground, kLightRed);
  // The rule is exactly 61 dashes, columns 10 to 70; the blank at column 71 makes a longer rule
  // fail as well as a shorter one.
  EXPECT_EQ(session.Text(12, 10, 61), std::string(61, '-'));
  EXPECT_EQ(session.Text(12, 71, 1), " ");
  EXPECT_EQ(screen.ColorsAt(12, 10).foreground, kLightMagenta);
  for (int row : {13, 14, 15, 16}) {
    EXPECT_EQ(session.Text(row, 4, 1), " ") << row;
    EXPECT_NE(session.Text(row, 5, 1), " ") << row;
    EXPECT_EQ(screen.ColorsAt(row, 5).foreground, kLightCyan) << row;
  }
  for (int row : {18, 20}) {
    EXPECT_NE(session.Text(row, 4, 1), " ") << row;
    EXPECT_EQ(screen.ColorsAt(row, 4).foreground, kYellow) << row;
  }
  // The splash hides the cursor, and it draws on the main screen rather than the alternate one,
  // which is what lets the last screen stay in view after exit.
  EXPECT_FALSE(screen.CursorState().visible);
  EXPECT_FALSE(screen.UsedAlternateScreen());
}

TEST_F(Kovadrin, MainMenuShowsBothPanelsAndThePrompt) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session)) << session.Output();
  const VirtualScreen& screen = session.Screen();

  // These 13 cells span columns 10 to 22; the last one is the right panel's top-left corner, not
  // the left panel's top-right, so the right panel is drawn over the shared column.
  EXPECT_EQ(session.Text(3, 10, 13), "┌───────────┌");
  EXPECT_EQ(session.Text(3, 66, 3), "──┐");
  EXPECT_EQ(session.Text(11, 10, 13), "└───────────└");
  EXPECT_EQ(session.Text(11, 66, 3), "──┘");
  for (int row = 4; row <= 10; ++row) {
    EXPECT_EQ(session.Text(row, 10, 1), "│") << row;
    EXPECT_EQ(session.Text(row, 22, 1), "│") << row;
    EXPECT_EQ(session.Text(row, 68, 1), "│") << row;
  }
  EXPECT_EQ(screen.ColorsAt(3, 22), (Colors{kLightBlue, kBlack, false}));
  EXPECT_EQ(screen.ColorsAt(11, 68), (Colors{kLightBlue, kBlack, false}));

  EXPECT_EQ(session.Text(4, 11, 11), " Language  ");
  EXPECT_EQ(session.Text(10, 11, 11), " Help      ");
  EXPECT_EQ(screen.ColorsAt(4, 12).foreground, kYellow);
  EXPECT_EQ(screen.ColorsAt(4, 13).foreground, kLightCyan);
  EXPECT_EQ(session.Text(4, 24, 41), "Select a Language and Set your Efficiency");
  EXPECT_EQ(session.Text(6, 24, 38), "Number of Executable Source Statements");
  EXPECT_EQ(screen.ColorsAt(4, 24).foreground, kLightRed);

  EXPECT_EQ(screen.ColorsAt(13, 20), (Colors{kYellow, kBlack, false}));
  const VirtualScreen::Cursor cursor = screen.CursorState();
  EXPECT_EQ(cursor.row, 13);
  // The prompt fills columns 20 to 40, and the cursor waits at column 43 as an underline.
  EXPECT_EQ(cursor.column, 43);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, VirtualScreen::Cursor::kUnderline);

  // The title and the bottom line stay from start-up; the splash is gone.
  EXPECT_EQ(session.Text(1, 36, 8), "KOVADRIN");
  EXPECT_EQ(session.Text(24, 9, 17), "KOVADRIN Vers 4.1");
  // A blank at row 15, column 3, where the left side of the splash frame stood, shows that the
  // splash was erased.
  EXPECT_EQ(session.Text(15, 3, 1), " ");
}

TEST_F(Kovadrin, EnterEndsWithExitCodeZeroAndTheTerminalAsItWas) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\x03\x13x");  // Ctrl-C and Ctrl-S are keys, not signals; x does nothing
  // Pumping for 300 ms gives the program time to act on those bytes; if it is still running
  // afterwards, none of them ended it, unlike the Enter that follows.
  session.Pump(std::chrono::milliseconds(300));
  ASSERT_TRUE(session.Running());
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
  // SameModes compares the terminal modes after exit with those captured before start, so raw mode
  // must have been undone.
  EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes()));

  // The last screen stays in view; the cursor is back, below the grid, in default colours.
  EXPECT_EQ(session.Text(13, 20, 21), "What's Your Pleasure!");
  EXPECT_EQ(session.Text(4, 24, 8), "Select a");
  const VirtualScreen::Cursor cursor = session.Screen().CursorState();
  EXPECT_TRUE(cursor.visible);
  // On this 25-row terminal the row after the grid would lie past the bottom, so the cursor is
  // expected on row 25; the resize test, with 30 rows, expects row 26.
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.column, 1);
  // Takes the output from the last SGR reset onward and requires that no sequence starting ESC [
  // 3, the prefix of the foreground colour codes, comes after it.
  EXPECT_EQ(session.Output().substr(session.Output().rfind("\x1b[0m")).find("\x1b[3"),
            std::string::npos);  // no colour set after the final reset
}

TEST_F(Kovadrin, KeysTypedDuringTheSplashAreActedOnAfterIt) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForSplash(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
  // The splash ran its full time and the main menu came up before Enter was read.
  EXPECT_EQ(session.Text(13, 20, 21), "What's Your Pleasure!");
  EXPECT_EQ(session.Text(3, 10, 1), "┌");
}

TEST_F(Kovadrin, FatalSignalsHandTheTerminalBack) {
  // For each signal the exit status must be 128 plus the signal's number: 143 for SIGTERM, 129 for
  // SIGHUP and 130 for SIGINT.
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    TerminalSession session(Options());
    ASSERT_TRUE(WaitForSplash(session)) << signal;
    ASSERT_FALSE(SameModes(session.Modes(), session.InitialModes())) << signal;  // raw now
    session.Signal(signal);
    EXPECT_EQ(session.WaitForExit(), 128 + signal);
    EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes())) << signal;
    // Besides the modes, the cursor that the splash hid must be shown again.
    EXPECT_TRUE(session.Screen().CursorState().visible) << signal;
    EXPECT_EQ(session.Text(11, 10, 6), "A Tool") << signal;  // the screen stays
  }
}

TEST_F(Kovadrin, ResizeIsFollowedWithANoticeWhileTooSmall) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForSplash(session));
  // The arguments are rows then columns, as the "70 by 20" notice shows; 70 columns is under the
  // 80 needed.
  session.Resize(20, 70);
  ASSERT_TRUE(session.WaitForText(1, 1, "KOVADRIN needs a terminal of at least 80 columns"));
  EXPECT_NE(session.Text(2, 1, 70).find("70 by 20"), std::string::npos);

  // At 30 by 100 the grid sits at the top left, and the cells beyond it get a blue background,
  // while cell 25,80, the grid's last, keeps black.
  session.Resize(30, 100);
  ASSERT_TRUE(WaitForMainMenu(session));  // the splash ended meanwhile
  const VirtualScreen& screen = session.Screen();
  EXPECT_EQ(session.Text(1, 36, 8), "KOVADRIN");
  EXPECT_EQ(session.Text(3, 22, 1), "┌");
  EXPECT_EQ(screen.ColorsAt(1, 81).background, kBlue);  // the border around the grid
  EXPECT_EQ(screen.ColorsAt(30, 100).background, kBlue);
  EXPECT_EQ(screen.ColorsAt(25, 80).background, kBlack);

  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
  // With 30 rows there is room, so the cursor ends on row 26, the first row under the grid.
  EXPECT_EQ(session.Screen().CursorState().row, 26);  // below the grid
}

// Keys as a terminal sends them reach the line editor as PC keystrokes.
TEST_F(Kovadrin, LineEditorGetsDecodedKeys) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("m");
  ASSERT_TRUE(session.WaitForText(16, 10, "How many Manhours(# of people)? "));
  const auto entry = [&] { return session.Text(16, 42, 4); };
  // Trace: 123 leaves the cursor after the 3, the two Lefts bring it onto the 2, and Delete
  // removes the 2, giving "13" padded to the field's four columns.
  session.Type("123\x1b[D\x1b[D\x1b[3~");  // Left, Left, Delete
  ASSERT_TRUE(session.WaitUntil([&] { return entry() == "13  "; })) << entry();
  // Home goes to the 1, 9 overwrites it because the editor starts in overtype mode, Insert
  // switches to insert mode, and 5 goes in before the 3: "953", with the cursor at column 44.
  session.Type("\x1b[H9\x1b[2~5");  // Home, 9 over 1, Insert, 5
  ASSERT_TRUE(session.WaitUntil([&] { return entry() == "953 "; })) << entry();
  // Insert mode shows a block cursor and overtype an underline, as the check after Escape
  // confirms.
  EXPECT_EQ(session.Screen().CursorState().shape, VirtualScreen::Cursor::kBlock);
  EXPECT_EQ(session.Screen().CursorState().column, 44);

  session.Type("\x1b");  // a lone Escape erases the entry and ends insert mode
  ASSERT_TRUE(session.WaitUntil([&] { return entry() == "    "; })) << entry();
  EXPECT_EQ(session.Screen().CursorState().shape, VirtualScreen::Cursor::kUnderline);
  session.Type("\x1bOH7\r");  // Home in its SS3 form, then the answer
  ASSERT_TRUE(WaitForMainMenu(session));
  EXPECT_EQ(entry(), "7   ");
  EXPECT_EQ(session.Screen().CursorState().row, 13);
}

// What a user types that code page 437 lacks shows as "?", never nothing; a letter and its
// combining accent are one character. Escape before another key, and a terminal's reply that
// nobody asked for, leave the entry as it is; Escape alone still erases it.
TEST_F(Kovadrin, EntryShowsEveryTypedCharacterAndKeepsItAgainstEscapePrefixedKeys) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("m");
  ASSERT_TRUE(session.WaitForText(16, 10, "How many Manhours(# of people)? "));
  const auto entry = [&] { return session.Text(16, 42, 6); };
  // The e and its combining accent take one column as é, each of the next two characters is
  // missing from code page 437 and shows as ?, then comes x: four of the six columns are used.
  session.Type("e\xcc\x81\xe2\x82\xac\xc5\x81x");
  ASSERT_TRUE(session.WaitUntil([&] { return entry() == "é??x  "; })) << entry();
  // Escape then DEL, Escape twice, two OSC colour replies ended by ST and by BEL, and a cursor
  // position report; each must leave the entry unchanged after 150 ms, and the failure message
  // drops the leading Escape so it stays printable.
  for (const std::string keys : {"\x1b\x7f", "\x1b\x1b", "\x1b]11;rgb:0000/0000/0000\x1b\\",
                                 "\x1b]10;rgb:ffff/ffff/ffff\a", "\x1b[12;40R"}) {
    session.Type(keys);
    session.Pump(milliseconds(150));
    EXPECT_EQ(entry(), "é??x  ") << keys.substr(1);
  }
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitUntil([&] { return entry() == "      "; })) << entry();
  session.Type("7\r");
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(Kovadrin, CtrlCInTheLineEditorBreaksAndHandsTheTerminalBack) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("t");
  ASSERT_TRUE(session.WaitForText(16, 10, "Enter the Time"));
  session.Type("12\x03");
  // 130 is 128 plus SIGINT's number, 2, the same status the signal test expects for SIGINT.
  EXPECT_EQ(session.WaitForExit(), 130);
  EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes()));
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += session.Screen().RowText(row) + "\n";
  EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
  EXPECT_TRUE(session.Screen().CursorState().visible);
}

// Ctrl-Z under a shell with job control: the workbench stops with the terminal handed back,
// and when the shell continues it, it takes raw mode again and repaints the whole screen.
TEST_F(Kovadrin, CtrlZSuspendsAndResumesWithAFullRepaint) {
  SessionOptions options = Options();
  // Bash with job control (set -m) runs the workbench, passed as $0 after the script, then reports
  // its status when it stops, waits for a line, brings it back with fg and reports again.
  options.program = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-c",
                       "set -m; \"$0\"; echo \"[stopped $?]\"; read line; fg; echo \"[done $?]\"",
                       KOVADRIN_PATH};
  TerminalSession session(options);
  ASSERT_TRUE(WaitForMainMenu(session)) << session.Output();
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitUntil([&] {
    // 148 is 128 plus SIGTSTP, which is 20 on Linux, so this shows that the workbench stopped
    // rather than exited.
    return session.Output().find("[stopped 148]") != std::string::npos;
  })) << session.Output();
  EXPECT_TRUE(SameModes(session.Modes(), session.InitialModes()));
  EXPECT_TRUE(session.Screen().CursorState().visible);
  const std::size_t stopped = session.Output().find("[stopped 148]");
  // The last bracketed-paste disable before the shell's message comes after the last enable before
  // it, so paste mode was off while the workbench was stopped.
  EXPECT_GT(session.Output().rfind("\x1b[?2004l", stopped),
            session.Output().rfind("\x1b[?2004h", stopped));  // bracketed paste off meanwhile

  session.Type("\r");  // the shell reads its line and continues the workbench
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Text(1, 36, 8) == "KOVADRIN" && session.Text(13, 20, 6) == "What's" &&
           session.Screen().CursorState().visible;
  })) << session.Output();
  EXPECT_EQ(session.Text(25, 1, 10), "          ");  // the shell's lines are painted over
  // The modes differ from the initial ones again, so raw mode was taken back on continue.
  EXPECT_FALSE(SameModes(session.Modes(), session.InitialModes()));
  EXPECT_GT(session.Output().rfind("\x1b[?2004h"), stopped);  // and on again
  session.Type("\r");
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Output().find("[done 0]") != std::string::npos;
  })) << session.Output();
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(Kovadrin, CalculationSolvesHoursFromStartUpValues) {
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session)) << session.Output();
  session.Type("c");
  ASSERT_TRUE(session.WaitForText(20, 2, "What to Calculate?     <RET> to Menu"));
  EXPECT_EQ(session.Text(22, 40, 25), "T - Time to write program");
  session.Type("t");
  ASSERT_TRUE(session.WaitForText(16, 49, "  57.3")) << session.Output();
  const VirtualScreen& screen = session.Screen();

  EXPECT_EQ(session.Text(14, 34, 44), " Man Hours     Total Time  Source Statements");
  EXPECT_EQ(session.Text(16, 3, 64),
            std::string(9, ' ') + "/  8.10 / 0.34(34.0%)      1.0         57.3         600");
  EXPECT_EQ(screen.ColorsAt(14, 35).foreground, kLightRed);
  EXPECT_EQ(screen.ColorsAt(16, 54).foreground, kBrightWhite);
  const VirtualScreen::Cursor cursor = screen.CursorState();
  EXPECT_EQ(cursor.row, 20);
  EXPECT_EQ(cursor.column, 22);
  EXPECT_TRUE(cursor.visible);

  session.Type("\r");  // back to the main menu's prompt, the work area cleared
  // All 80 columns of row 16 being blank shows the result line was cleared, not just partly
  // overwritten.
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(16, 1, 80) == std::string(80, ' '); }));
  EXPECT_EQ(session.Text(13, 20, 21), "What's Your Pleasure!");
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// Without a terminal on stdin and stdout, the workbench must exit non-zero and mention the
// terminal in its error text.
TEST(KovadrinWithoutTerminal, SaysSoAndFails) {
  int errorPipe[2];
  ASSERT_EQ(pipe(errorPipe), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child points stdin and stdout at /dev/null and stderr at the pipe, then runs the
    // workbench; 127 is its exit code only if exec fails.
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(errorPipe[1], 2);
    close(errorPipe[0]);
    execl(KOVADRIN_PATH, KOVADRIN_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must close its own write end, or read would never return 0; the child's copies
  // close at the latest when it exits.
  close(errorPipe[1]);
  std::string message;
  char buffer[256];
  for (ssize_t count; (count = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(count));
  close(errorPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(message.find("terminal"), std::string::npos) << message;
}

}  // namespace
