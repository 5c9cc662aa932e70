// SPDX-License-Identifier: MIT
#include "devices/files/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace {

// The pause between tries while another process holds a conflicting lock.
constexpr std::chrono::milliseconds kLockRetry{10};

}  // namespace

bool LockFileWithin(int descriptor, int operation, std::chrono::milliseconds limit) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + limit;
  // Each try is nonblocking so the deadline can be checked between tries; an interrupted try is
  // repeated at once.
  while (::flock(descriptor, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Any error other than EWOULDBLOCK fails at once; with a zero limit there is only one try.
    if (errno != EWOULDBLOCK || steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}
