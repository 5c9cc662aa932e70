// The terminal's set-up and teardown on a pseudo-terminal pair: the modes it sets and hands
// back, and the bytes it writes to take over the screen and to give it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "devices/terminal/terminal.h"
#include "model/screen/screen.h"
#include "scoped_term.h"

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
  termios Modes() const {
    termios modes{};
    tcgetattr(device_, &modes);
    return modes;
  }
  // Everything the program wrote, once it has been quiet for a moment.
  std::string Written() const {
    std::string bytes;
    pollfd source{controller_, POLLIN, 0};
    while (poll(&source, 1, 100) > 0) {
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

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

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
