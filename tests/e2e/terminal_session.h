// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_screen.h"

// Runs a program in a pseudo-terminal and shows its output on a VirtualScreen, so tests can
// type keys and check the screen as a user sees it:
//
//   TerminalSession session({.program = KOVADRIN_PATH, .workingDirectory = dir});
//   ASSERT_TRUE(session.WaitForText(13, 20, "What's Your Pleasure!"));
//   session.Type("\r");
//   EXPECT_EQ(session.WaitForExit(), 0);
//
// Output is read only while a Wait... or Pump call runs.
struct SessionOptions {
  std::string program;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  std::string workingDirectory;  // empty: the test's own
  // Extra NAME=value entries (a NAME alone removes it); TERM=xterm-256color is set.
  std::vector<std::string> environment;
};

class TerminalSession {
 public:
  using Milliseconds = std::chrono::milliseconds;
  static constexpr Milliseconds kDefaultTimeout{10'000};
  static constexpr Milliseconds kSettleTime{30};

  explicit TerminalSession(const SessionOptions& options);
  // Kills the program if it still runs.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Sends bytes as typed keys: "\r" for Enter, "\x1b[A" for Up and so on.
  void Type(std::string_view bytes);
  // Reads output until the condition holds and the output has settled (no byte for
  // kSettleTime, so a frame that came in pieces is complete); false when the time runs out.
  bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout = kDefaultTimeout);
  // Waits until the text stands at the row and column.
  bool WaitForText(int row, int column, std::string_view text,
                   Milliseconds timeout = kDefaultTimeout);
  // Reads output for this long, whatever comes.
  void Pump(Milliseconds duration);

  const VirtualScreen& Screen() const { return screen_; }
  std::string Text(int row, int column, int length) const {
    return screen_.Text(row, column, length);
  }
  // Every byte the program has written so far.
  const std::string& Output() const { return output_; }

  // Writes bytes to the terminal as another program on it would (a shell while the program
  // is stopped), and sets its modes as such a program would.
  void WriteToTerminal(std::string_view bytes);
  void SetModes(const termios& modes);
  // Closes the user's side of the pseudo-terminal, as when the terminal window is closed.
  void HangUp();

  // Changes the pseudo-terminal's size (the program gets SIGWINCH) and the emulator's.
  void Resize(int rows, int columns);
  void Signal(int signal);
  // The exit code once the program ends (128 + the signal when a signal ended it); nothing
  // when it still runs after the timeout.
  std::optional<int> WaitForExit(Milliseconds timeout = kDefaultTimeout);
  bool Running();
  pid_t Pid() const { return pid_; }

  // The pseudo-terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& InitialModes() const { return initialModes_; }

 private:
  // Reads what output waits, waiting at most this long for the first byte; false when none came.
  bool ReadOutput(Milliseconds wait);
  void Reap();

  VirtualScreen screen_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes stay readable after the program ends
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  termios initialModes_{};
  std::string output_;
};

// Whether two sets of terminal modes are the same in every flag, control character and speed.
bool SameModes(const termios& a, const termios& b);
