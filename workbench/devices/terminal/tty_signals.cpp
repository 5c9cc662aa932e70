// SPDX-License-Identifier: MIT
#include "devices/terminal/tty_signals.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "devices/terminal/paste_mode.h"

namespace {

// Every signal whose default action ends the process (the real-time ones are added at run
// time, as their numbers are known only then).
constexpr std::array kFatalSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGSEGV,   SIGBUS,
                                   SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,  SIGSYS,    SIGXCPU,
                                   SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                                   SIGPIPE, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr std::array kOtherSignals{SIGTSTP, SIGCONT, SIGWINCH};

template <typename Action>
void ForEachFatalSignal(Action action) {
  for (int signal : kFatalSignals) action(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) action(signal);
}

volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gRepaint = 0;
volatile sig_atomic_t gExitRow = 25;
int gInput = 0;
int gOutput = 1;
int gWake = -1;
termios gSaved{};
termios gRaw{};
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG];
// The stack the fatal handlers run on, so that they run after a stack overflow too.
alignas(16) char gAlternateStack[64 * 1024];
stack_t gPreviousStack{};
bool gStackInstalled = false;
// The bytes that show the cursor again in the terminal's own shape.
char gCursorReset[32];
std::size_t gCursorResetLength = 0;
// How long the hand-back waits for a terminal whose output is full before it gives up.
constexpr int kHandBackWaitMilliseconds = 1000;

void Wake() {
  const char byte = 'w';
  [[maybe_unused]] const ssize_t ignored = write(gWake, &byte, 1);
}

// A frame cut short ended, bracketed paste off, default colours, cursor below the grid,
// shown, in the terminal's own shape (the sequences of terminal.cpp and renderer.cpp, whose
// sources are given there); then the modes the user had, at once (a terminal that
// stopped reading must not hold the handler). Only write(), poll() and tcsetattr(): safe in a
// signal handler.
void HandBack() {
  char text[96];
  std::size_t length = 0;
  for (const std::string_view part :
       {std::string_view("\x1b[?2026l"), paste_mode::kOff, std::string_view("\x1b[0m\x1b[")})
    for (const char byte : part) text[length++] = byte;
  char digits[12];
  std::size_t count = 0;
  for (int row = gExitRow; count == 0 || row > 0; row /= 10)
    digits[count++] = static_cast<char>('0' + row % 10);
  while (count > 0) text[length++] = digits[--count];
  text[length++] = 'H';
  for (std::size_t i = 0; i < gCursorResetLength; ++i) text[length++] = gCursorReset[i];
  std::size_t written = 0;
  while (written < length) {
    const ssize_t result = write(gOutput, text + written, length - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
    } else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{gOutput, POLLOUT, 0};
      if (poll(&output, 1, kHandBackWaitMilliseconds) <= 0) break;
    } else if (result < 0 && errno != EINTR) {
      break;
    }
  }
  tcsetattr(gInput, TCSANOW, &gSaved);
}

bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  if (gActive) {
    gActive = 0;
    HandBack();
  }
  sigaction(signal, &gPrevious[signal], nullptr);
  // A fault raised by the processor happens again on return and then reaches the earlier
  // handler with its real address; anything else is sent again (it is delivered once this
  // handler returns).
  if (!(IsFault(signal) && info != nullptr && info->si_code > 0)) raise(signal);
}

void OnSuspend(int) {
  const int savedErrno = errno;
  if (gActive) HandBack();
  struct sigaction own {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &own);
  sigset_t tstp;
  sigset_t mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &mask);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
  if (gActive) {
    tcsetattr(gInput, TCSANOW, &gRaw);
    gRepaint = 1;
    Wake();
  }
  errno = savedErrno;
}

// Continued after a stop that no handler saw (SIGSTOP): a shell may have taken the terminal back
// meanwhile, so raw mode is taken again along with the repaint.
void OnContinue(int) {
  const int savedErrno = errno;
  if (gActive) {
    tcsetattr(gInput, TCSANOW, &gRaw);
    gRepaint = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  Wake();
  errno = savedErrno;
}

// Whether the signal ends the program as things stand: by its default action, or as a crash,
// which any handler already there (a sanitizer's) reports and then ends. A handler set for
// another signal (a profiler's SIGPROF) decides what that signal means: it is left alone.
bool EndsTheProgram(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  const bool crash = IsFault(signal) || signal == SIGABRT;
  return (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) || crash;
}

void InstallOne(int signal, const struct sigaction& action) {
  struct sigaction previous {};
  sigaction(signal, nullptr, &previous);
  if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
  gPrevious[signal] = previous;
  gInstalled[signal] = true;
  sigaction(signal, &action, nullptr);
}

}  // namespace

namespace tty_signals {

void Install(int inputFd, int outputFd, const termios& saved, const termios& raw, int wakeFd,
             std::string_view cursorReset) {
  gCursorResetLength = std::min(cursorReset.size(), sizeof gCursorReset);
  std::copy_n(cursorReset.begin(), gCursorResetLength, gCursorReset);
  gInput = inputFd;
  gOutput = outputFd;
  gSaved = saved;
  gRaw = raw;
  gWake = wakeFd;
  gRepaint = 0;
  gActive = 1;

  stack_t stack{};
  stack.ss_sp = gAlternateStack;
  stack.ss_size = sizeof gAlternateStack;
  gStackInstalled = sigaltstack(&stack, &gPreviousStack) == 0;

  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&fatal.sa_mask);
  ForEachFatalSignal([&fatal](int signal) { sigaddset(&fatal.sa_mask, signal); });
  ForEachFatalSignal([&fatal](int signal) {
    if (EndsTheProgram(signal)) InstallOne(signal, fatal);
  });

  struct sigaction other {};
  other.sa_flags = SA_RESTART;
  sigemptyset(&other.sa_mask);
  for (int signal : kOtherSignals) {
    other.sa_handler = signal == SIGTSTP ? OnSuspend : signal == SIGCONT ? OnContinue : OnResize;
    InstallOne(signal, other);
  }
}

void Uninstall() {
  gActive = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gInstalled[signal]) continue;
    sigaction(signal, &gPrevious[signal], nullptr);
    gInstalled[signal] = false;
  }
  if (gStackInstalled) sigaltstack(&gPreviousStack, nullptr);
  gStackInstalled = false;
}

Blocked::Blocked() {
  sigset_t handled;
  sigemptyset(&handled);
  ForEachFatalSignal([&handled](int signal) { sigaddset(&handled, signal); });
  for (int signal : kOtherSignals) sigaddset(&handled, signal);
  sigprocmask(SIG_BLOCK, &handled, &previous_);
}

Blocked::~Blocked() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void SetExitRow(int row) {
  gExitRow = row;
}

bool TakeRepaint() {
  if (!gRepaint) return false;
  gRepaint = 0;
  return true;
}

}  // namespace tty_signals
