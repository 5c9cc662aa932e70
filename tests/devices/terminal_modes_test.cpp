// SPDX-License-Identifier: MIT
// The terminal's set-up and teardown on a pseudo-terminal pair: the modes it sets and hands
// back, and the bytes it writes to take over the screen and to give it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "devices/terminal/terminal.h"
#include "model/screen/screen.h"
#include "scoped_term.h"
#include "tcsetattr_fault.h"
#include "terminal_session.h"

namespace {

// A pseudo-terminal of the given size: the program's side is `device`, the user's `controller`.
class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (openpty(&controller_, &device_, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty";
  }
  ~PseudoTerminal() {
    close(controller_);
    close(device_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int Device() const { return device_; }
  // Sends bytes as typed on the user's side.
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(controller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Bytes typed that the program has not read, once they have reached it.
  int Unread() const {
    pollfd typed{device_, POLLIN, 0};
    poll(&typed, 1, 200);
    int count = 0;
    ioctl(device_, FIONREAD, &count);
    return count;
  }
  termios Modes() const {
    termios modes{};
    tcgetattr(device_, &modes);
    return modes;
  }
  // Everything the program wrote, once it has been quiet for a moment.
  std::string Written(int quietMilliseconds = 100) const {
    std::string bytes;
    pollfd source{controller_, POLLIN, 0};
    while (poll(&source, 1, quietMilliseconds) > 0) {
      char buffer[4096];
      const ssize_t count = read(controller_, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

 private:
  int controller_ = -1;
  int device_ = -1;
};

const std::string kFrameBegin = "\x1b[?2026h";
const std::string kFrameEnd = "\x1b[?2026l";
const std::string kPasteOn = "\x1b[?2004h";
// Default colours, the cursor below the grid (row 26 of 30), shown in the terminal's own shape,
// bracketed paste off.
const std::string kHandBack = "\x1b[0m\x1b[26H\x1b[?25h\x1b[0 q\x1b[?2004l";

TEST(TerminalSetUp, RawModesWhileRunningAndTheUsersModesAfterwards) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  {
    Terminal terminal(pty.Device(), pty.Device());
    const termios raw = pty.Modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-Z still suspends
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | BRKINT | ISTRIP | INPCK), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cflag & CS8, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);  // Ctrl-C arrives as a key
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(pty.Written(), "");  // nothing is shown before the first frame

    Screen screen;
    terminal.Show(screen);
    terminal.Present();
    const std::string first = pty.Written();
    // The shell's rows scroll away, paste is bracketed, and the frame comes whole.
    const std::string takeOver = kFrameBegin + "\r" + std::string(29, '\n') + kPasteOn;
    EXPECT_EQ(first.substr(0, takeOver.size()), takeOver);
    ASSERT_GE(first.size(), kFrameEnd.size());
    EXPECT_EQ(first.substr(first.size() - kFrameEnd.size()), kFrameEnd);
    terminal.Present();
    EXPECT_EQ(pty.Written(), "");  // nothing changed, nothing sent

    terminal.Restore();
    EXPECT_EQ(pty.Written(), kHandBack);
    EXPECT_TRUE(SameModes(pty.Modes(), users));
  }
  EXPECT_EQ(pty.Written(), "");  // handed back once
}

TEST(TerminalSetUp, LeavingTheScopeHandsTheTerminalBack) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  {
    Terminal terminal(pty.Device(), pty.Device());
    Screen screen;
    terminal.Show(screen);
    terminal.Present();
    pty.Written();
  }
  EXPECT_EQ(pty.Written(), kHandBack);
  EXPECT_TRUE(SameModes(pty.Modes(), users));
}

// Ctrl-Z suspends the workbench (here no process is in the terminal's foreground to be
// stopped), and the keys typed just before it stay for the workbench to read when it goes on.
TEST(TerminalSetUp, KeysTypedBeforeCtrlZAreKept) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  Terminal terminal(pty.Device(), pty.Device());
  pty.Type(
      "ab\x1a"
      "c");
  std::string typed;
  pollfd keys{pty.Device(), POLLIN, 0};
  while (typed.find('c') == std::string::npos && poll(&keys, 1, 2000) > 0) {
    char buffer[16];
    const ssize_t count = read(pty.Device(), buffer, sizeof buffer);
    if (count <= 0) break;
    typed.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(typed, "abc");
}

TEST(TerminalSetUp, KeysTypedAfterTheLastReadDoNotSpillIntoTheShell) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  Terminal terminal(pty.Device(), pty.Device());
  pty.Type("ls\r");
  ASSERT_GT(pty.Unread(), 0);
  terminal.Restore();
  EXPECT_EQ(pty.Unread(), 0);
}

// An output that another program on the terminal made non-blocking, and a terminal that is
// behind: the frame waits for it and arrives whole.
TEST(TerminalSetUp, AFrameWaitsForATerminalThatIsBehind) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  Terminal terminal(pty.Device(), pty.Device());
  fcntl(pty.Device(), F_SETFL, fcntl(pty.Device(), F_GETFL) | O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (write(pty.Device(), filler.data(), filler.size()) > 0) {
  }
  std::string seen;
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    seen = pty.Written(500);
  });
  Screen screen;
  terminal.Show(screen);
  terminal.Present();
  user.join();
  fcntl(pty.Device(), F_SETFL, fcntl(pty.Device(), F_GETFL) & ~O_NONBLOCK);
  ASSERT_GE(seen.size(), kFrameEnd.size());
  EXPECT_EQ(seen.substr(seen.size() - kFrameEnd.size()), kFrameEnd);
  EXPECT_NE(seen.find(kFrameBegin), std::string::npos);
}

TEST(TerminalSetUp, AFailedTakeOverWritesNothingAndLeavesNoHandler) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  tcsetattr_fault::FailNext(EIO);
  EXPECT_THROW(Terminal(pty.Device(), pty.Device()), TerminalUnavailable);
  EXPECT_EQ(pty.Written(), "");
  EXPECT_TRUE(SameModes(pty.Modes(), users));
  struct sigaction after {};
  sigaction(SIGTSTP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Runs the body in a child process of its own process group (so that it can be stopped) and
// returns its pid; the child ends with exit code 0 once the body returns.
template <typename Body>
pid_t InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    body();
    _exit(0);
  }
  return pid;
}

// A Ctrl-Z that comes while the terminal is handed back stops the program only once the
// terminal is the user's; continued, the program does not take the terminal again.
TEST(TerminalTearDown, SuspendDuringTheHandBackLeavesTheTerminalTheUsers) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  const pid_t child = InChild([&] {
    Terminal terminal(pty.Device(), pty.Device());
    tcsetattr_fault::RaiseAfterNext(SIGTSTP);  // just after the user's modes are back
    terminal.Restore();
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(SameModes(pty.Modes(), users));
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SameModes(pty.Modes(), users));
}

// Deep enough to overflow any stack; the depth only keeps the compiler from seeing an endless
// recursion.
int Overflow(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth > 1'000'000'000) return frame[0];
  return Overflow(depth + 1) + frame[0];
}

TEST(TerminalTearDown, StackOverflowHandsTheTerminalBack) {
  ScopedTerm term(std::string("xterm-256color"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  const pid_t child = InChild([&] {
    Terminal terminal(pty.Device(), pty.Device());
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);  // a sanitizer's report of the overflow is expected
    Overflow(0);
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Ended by the fault (or by a sanitizer's report of it), never normally.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SameModes(pty.Modes(), users));
  EXPECT_NE(pty.Written().find("\x1b[?25h"), std::string::npos);  // the cursor is shown again
}

TEST(TerminalSetUp, RefusesWhatCannotShowTheWorkbenchWithoutTouchingIt) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_THROW(Terminal(pipeEnds[0], pipeEnds[1]), TerminalUnavailable);
  close(pipeEnds[0]);
  close(pipeEnds[1]);

  ScopedTerm term(std::string("dumb"));
  PseudoTerminal pty(30, 100);
  const termios users = pty.Modes();
  EXPECT_THROW(Terminal(pty.Device(), pty.Device()), TerminalUnavailable);
  EXPECT_EQ(pty.Written(), "");
  EXPECT_TRUE(SameModes(pty.Modes(), users));
}

}  // namespace
