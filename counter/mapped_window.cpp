// SPDX-License-Identifier: MIT
#include "counter/mapped_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>

namespace {

// Touching a mapped page that the file no longer holds (someone truncated it meanwhile) raises
// SIGBUS. While mapped bytes are counted, the handler jumps back out of the count instead, and the
// scan fails like a read error. Any other SIGBUS keeps its default effect.
thread_local sigjmp_buf* countGuard = nullptr;

void OnBusError(int signalNumber, siginfo_t*, void*) {
  if (countGuard != nullptr) siglongjmp(*countGuard, 1);
  std::signal(signalNumber, SIG_DFL);  // the faulting access repeats and ends the program
}

void GuardAgainstBusErrors() {
  static const bool kInstalled = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // SA_NODEFER leaves SIGBUS unblocked after the jump, so later counts are guarded as well.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  (void)kInstalled;
}

std::uint64_t PageSize() {
  static const auto kPageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return kPageSize;
}

}  // namespace

MappedWindow::MappedWindow(int fd, std::uint64_t offset, std::uint64_t size) {
  // The mapping starts on a page boundary; `skip` bytes before the window come with it.
  const std::uint64_t skip = offset % PageSize();
  const auto length = static_cast<std::size_t>(skip + size);
  // Populating maps every page in one call rather than faulting them in one by one.
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd,
                       static_cast<off_t>(offset - skip));
  if (mapping == MAP_FAILED) return;
  mapping_ = mapping;
  length_ = length;
  bytes_ = static_cast<const unsigned char*>(mapping) + skip;
}

MappedWindow::~MappedWindow() {
  if (mapping_ != nullptr) munmap(mapping_, length_);
}

// Nothing here needs unwinding, so the jump out of the signal handler skips no destructor.
bool CountMappedBytes(BlockCounter count, ScanState& state, const unsigned char* bytes,
                      std::size_t size, bool& more) {
  GuardAgainstBusErrors();
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    countGuard = nullptr;
    return false;
  }
  countGuard = &guard;
  more = count(state, bytes, size);
  countGuard = nullptr;
  return true;
}
