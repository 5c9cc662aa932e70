// SPDX-License-Identifier: MIT
#include "counter/helper_process.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void* MapSharedMemory(std::size_t size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void UnmapSharedMemory(void* pages, std::size_t size) {
  munmap(pages, size);
}

HelperProcess::HelperProcess(const std::function<void()>& work) {
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ > 0) pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pid_ != 0) return;  // this process, or no helper at all
  // The helper never outlives the scan it helps: killed along with its parent, and gone at once
  // if the parent went before this line.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(0);
  work();
  // Nothing of the parent's (buffered output, exit handlers) may run twice.
  _exit(0);
}

HelperProcess::~HelperProcess() {
  if (pid_ <= 0) return;
  if (pidFd_ >= 0) {
    syscall(SYS_pidfd_send_signal, pidFd_, SIGKILL, nullptr, 0);
    close(pidFd_);
  } else {
    kill(pid_, SIGKILL);
  }
  // When the caller ignores SIGCHLD the helper is reaped by the system: waiting then still lasts
  // until it has ended, and fails with ECHILD.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}
