// SPDX-License-Identifier: MIT
#include "devices/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "devices/terminal/paste_mode.h"
#include "devices/terminal/terminfo.h"
#include "devices/terminal/tty_signals.h"
#include "model/failure/failure.h"

namespace {

// How long handing the terminal back waits for a terminal that has stopped taking output.
constexpr int kHandBackWait = 1000;
// A frame between these is shown whole: terminals without synchronized output ignore them.
// DEC private mode 2026, "Synchronized Output" (the terminal-wg proposal that contour, kitty,
// foot and WezTerm document).
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

// Scrolls what the shell showed above the cursor into the terminal's scrollback, where the user
// can still read it; the grid is then drawn on the emptied screen. From the cursor's row, one
// line feed fewer than the terminal has rows scrolls exactly the rows above it off the top.
std::string ScrollShellAway(int rows) {
  return "\r" + std::string(static_cast<std::size_t>(std::max(rows - 1, 0)), '\n');
}

// The workbench's modes: bytes as typed, no echo, no line editing, no output translation (so
// lines end with "\r\n"), reads that return at once. XON/XOFF is off, so Ctrl-S arrives as 19;
// the interrupt and quit characters are switched off, so Ctrl-C arrives as 3 and Ctrl-\ as 28,
// while the suspend character (Ctrl-Z) still stops the program as in any terminal program, and
// keeps the keys typed before it (NOFLSH) for the program to read when it goes on.
termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

Terminal::Terminal(int input, int output) : input_(input), output_(output) {
  if (!isatty(input_) || !isatty(output_))
    throw TerminalUnavailable(
        "KOVADRIN is a full-screen program: start it from a terminal (standard input and output "
        "must be a terminal).");
  if (tcgetattr(input_, &saved_) != 0)
    throw TerminalUnavailable("KOVADRIN cannot read the terminal's modes.");
  try {
    renderer_ = Renderer(ReadTerminalCapabilities(output_));
  } catch (const TerminalUnsuitable& unsuitable) {
    throw TerminalUnavailable(unsuitable.what());
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
    throw TerminalUnavailable("KOVADRIN cannot set up its signal handling.");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  const termios raw = RawModes(saved_);
  tty_signals::Install(input_, output_, saved_, raw, wakeWrite_, renderer_.CursorReset());
  if (tcsetattr(input_, TCSADRAIN, &raw) != 0) {
    // Nothing was shown and the modes are as they were: only the handlers go.
    tty_signals::Uninstall();
    close(wakeRead_);
    close(wakeWrite_);
    throw TerminalUnavailable("KOVADRIN cannot switch the terminal to raw mode.");
  }
  active_ = true;
  UpdateSize();
}

Terminal::~Terminal() {
  Restore();
}

void Terminal::Present() {
  if (screen_ == nullptr || !active_) return;
  std::string frame;
  if (takeOver_) {
    frame = ScrollShellAway(size_.rows);
    frame += paste_mode::kOn;
    renderer_.Invalidate();
    takeOver_ = false;
  }
  frame += renderer_.Frame(*screen_, size_);
  if (frame.empty()) return;
  Write(std::string(kFrameBegin) + frame + std::string(kFrameEnd));
}

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  {
    // No signal is handled between the hand-back and the handlers' removal: one that comes
    // meanwhile takes its earlier action once the terminal is the user's again.
    const tty_signals::Blocked blocked;
    Write(renderer_.Farewell() + std::string(paste_mode::kOff), kHandBackWait);
    // Keys typed after the last one read are dropped rather than spilled into the shell.
    tcsetattr(input_, TCSAFLUSH, &saved_);
    tty_signals::Uninstall();
  }
  close(wakeRead_);
  close(wakeWrite_);
  screen_ = nullptr;
}

Keystroke Terminal::PollKey() {
  return keys_.PollKey();
}

void Terminal::WaitForKey() {
  keys_.WaitForKey();
}

void Terminal::Flush() {
  keys_.Flush();
}

float Terminal::SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  return static_cast<float>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec +
                            hundredths / 100.0);
}

Date Terminal::Today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Terminal::Sleep(double seconds) {
  keys_.Sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(std::max(seconds, 0.0))));
}

std::string Terminal::ReadAvailable() {
  if (!active_) return {};
  char buffer[256];
  for (;;) {
    const ssize_t count = read(input_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return {};  // nothing waits (reads return at once) or the terminal is gone
    return std::string(buffer, static_cast<std::size_t>(count));
  }
}

void Terminal::WaitUpTo(std::optional<std::chrono::milliseconds> timeout) {
  if (!active_) return;
  pollfd watched[2] = {{input_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  const int milliseconds = timeout ? static_cast<int>(timeout->count()) : -1;
  if (poll(watched, 2, milliseconds) <= 0) return;  // timeout, or a signal came
  if (watched[1].revents & POLLIN) FollowSignals();
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))
    throw TerminalLost("KOVADRIN lost its terminal.");
}

// The monotonic clock, read through clock_gettime so that a faked clock applies to it too.
std::chrono::nanoseconds Terminal::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The user cannot see what keys would do while the notice shows: they are not acted on. Ctrl-C
// is the way out of a terminal that cannot be made larger.
void Terminal::DropKeysWhileTooSmall(KeyDecoder& decoder) {
  bool breakRequested = false;
  while (decoder.HasKey()) {
    const Keystroke keystroke = decoder.TakeKey();
    breakRequested |= !keystroke.pasted && keystroke.text == std::string(1, key::kCtrlC);
  }
  if (breakRequested) throw BreakRequested{};
}

bool Terminal::TooSmall() const {
  return size_.rows < Screen::kRows || size_.columns < Screen::kColumns;
}

void Terminal::FollowSignals() {
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
  if (tty_signals::TakeRepaint()) takeOver_ = true;
  UpdateSize();
}

void Terminal::UpdateSize() {
  winsize window{};
  if (ioctl(output_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
    size_ = TerminalSize{window.ws_row, window.ws_col};
  tty_signals::SetExitRow(Renderer::ExitRow(size_));
}

void Terminal::Write(std::string_view bytes, int waitMilliseconds) {
  while (!bytes.empty()) {
    const ssize_t written = write(output_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Output shared with a program that made it non-blocking, and the terminal is behind:
      // wait until it takes more, as a blocking write would. A frame is never cut short.
      pollfd watched{output_, POLLOUT, 0};
      const int ready = poll(&watched, 1, waitMilliseconds);
      if (ready == 0 || (ready < 0 && errno != EINTR)) return;
      if (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone: nothing more to show
    }
  }
}
