// SPDX-License-Identifier: MIT
#include "tcsetattr_fault.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <termios.h>

namespace {

volatile sig_atomic_t gFailWith = 0;
volatile sig_atomic_t gRaise = 0;

}  // namespace

namespace tcsetattr_fault {

void FailNext(int error) {
  gFailWith = error;
}

void RaiseAfterNext(int signal) {
  gRaise = signal;
}

}  // namespace tcsetattr_fault

// The C library's name, which the calls of the code under test must reach.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int tcsetattr(int fd, int action, const termios* modes) {
  using Function = int (*)(int, int, const termios*);
  static const auto kReal = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (const int error = gFailWith; error != 0) {
    gFailWith = 0;
    errno = error;
    return -1;
  }
  const int result = kReal(fd, action, modes);
  if (const int signal = gRaise; signal != 0) {
    gRaise = 0;
    raise(signal);
  }
  return result;
}
