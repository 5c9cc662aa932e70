// SPDX-License-Identifier: MIT
#include "terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void StartChild(const SessionOptions& options, int slave) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
  if (slave > 2) close(slave);
  // Start with the default action for every signal and none blocked, as from a shell.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm-256color", 1);
  for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(options.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

TerminalSession::TerminalSession(const SessionOptions& options)
    : screen_(options.rows, options.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  // Without close-on-exec, any other program this process later starts would inherit the master,
  // and HangUp's close would then not end the user's side of the pseudo-terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so ReadOutput's read loop ends once nothing is left (read fails with EAGAIN) and
  // Type gets EAGAIN instead of stalling when the program does not read its input.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the fork, so these are the modes before the program could change them.
  tcgetattr(slave_, &initialModes_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // In the child: StartChild never returns, so only the parent goes on past this block.
  if (pid_ == 0) {
    close(master_);
    StartChild(options, slave_);
  }
}

// The SIGKILL is followed by waitpid so the killed program is reaped rather than left a zombie.
TerminalSession::~TerminalSession() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // HangUp may have closed the master already and set it to -1.
  if (master_ >= 0) close(master_);
  close(slave_);
}

void TerminalSession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      ReadOutput(Milliseconds(1));  // the program is busy: let its output flow meanwhile
    }
  }
}

bool TerminalSession::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is checked before the deadline, so a condition that already holds succeeds even
  // with a zero timeout.
  for (;;) {
    if (condition()) {
      // A frame may come in several reads: let the output settle, then look again.
      while (ReadOutput(kSettleTime)) {
      }
      // Settling may change the screen: if the condition no longer holds, the wait goes on until
      // the deadline.
      if (condition()) return true;
    }
    if (Clock::now() >= deadline) return false;
    ReadOutput(Milliseconds(20));
  }
}

bool TerminalSession::WaitForText(int row, int column, std::string_view text,
                                  Milliseconds timeout) {
  // Text returns one UTF-8 glyph per cell, and a glyph takes at least one byte, so text.size()
  // cells give at least as many bytes as text has; substr trims them, e.g. "é" is 2 bytes, the
  // cells read as "é " and the first 2 bytes are "é".
  const auto length = static_cast<int>(text.size());  // enough cells for the UTF-8 text
  return WaitUntil([&] { return screen_.Text(row, column, length).substr(0, text.size()) == text; },
                   timeout);
}

void TerminalSession::Pump(Milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    // Rounded up: 0.4 ms left becomes 1 ms rather than 0, which would make poll return at once and
    // the loop spin.
    const auto left = std::chrono::ceil<Milliseconds>(deadline - now);
    ReadOutput(std::min(left, Milliseconds(10)));
  }
}

void TerminalSession::Resize(int rows, int columns) {
  // Output sent at the old size is fed to the emulator before it changes size; the emulator is
  // resized before the pseudo-terminal, so a redraw after SIGWINCH is read at the new size.
  ReadOutput(Milliseconds(0));
  screen_.Resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalSession::WriteToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    // Bytes written to the slave come out of the master, so ReadOutput feeds them to the screen
    // like the program's own output.
    const ssize_t written = write(slave_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalSession::SetModes(const termios& modes) {
  tcsetattr(slave_, TCSANOW, &modes);
}

void TerminalSession::HangUp() {
  // Output not yet read is lost once the master is closed.
  ReadOutput(Milliseconds(0));
  close(master_);
  // After this, ReadOutput only sleeps and Type fails at once.
  master_ = -1;
}

void TerminalSession::Signal(int signal) {
  // Running reaps first, so no signal goes to a pid that was already reaped.
  if (Running()) kill(pid_, signal);
}

std::optional<int> TerminalSession::WaitForExit(Milliseconds timeout) {
  WaitUntil([this] { return !Running(); }, timeout);
  // Picks up what the program wrote just before it ended.
  ReadOutput(Milliseconds(0));
  return exitCode_;
}

bool TerminalSession::Running() {
  Reap();
  return !exitCode_.has_value();
}

termios TerminalSession::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool TerminalSession::ReadOutput(Milliseconds wait) {
  if (master_ < 0) {  // hung up: nothing more to read
    std::this_thread::sleep_for(wait);
    return false;
  }
  pollfd watched{master_, POLLIN, 0};
  // A zero or negative result means the wait ran out or poll failed: nothing was read.
  if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  // Reads until the master is drained: read returns -1 with EAGAIN on the non-blocking descriptor.
  for (;;) {
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) break;
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    output_.append(bytes);
    screen_.Feed(bytes);
  }
  // Answers the emulator gives to the program's queries go back as if typed by the terminal.
  const std::string replies = screen_.TakeReplies();
  if (!replies.empty()) Type(replies);
  // True once poll reported the master ready, even if every read then failed.
  return true;
}

void TerminalSession::Reap() {
  if (exitCode_ || pid_ <= 0) return;
  int status = 0;
  // WNOHANG: returns at once while the program still runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  // A signal gives 128 plus its number, as a shell reports it: SIGHUP (1) gives 129.
  if (WIFSIGNALED(status)) exitCode_ = 128 + WTERMSIG(status);
}

// Compared field by field rather than with one memcmp of the whole struct, so any other members or
// padding in termios play no part; the speeds are read through cfgetispeed and cfgetospeed.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
