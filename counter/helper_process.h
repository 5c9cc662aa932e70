// SPDX-License-Identifier: MIT
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <new>

// Zeroed pages that this process shares with the processes it starts afterwards; null when the
// system has none to give.
void* MapSharedMemory(std::size_t size);
void UnmapSharedMemory(void* pages, std::size_t size);

// One object of type T in shared memory, made anew; null when there is none. T must be able to
// live in pages shared between processes: plain data and lock-free atomics.
template <typename T>
class SharedMemory {
 public:
  SharedMemory() : object_(static_cast<T*>(MapSharedMemory(sizeof(T)))) {
    if (object_ != nullptr) new (object_) T();
  }
  ~SharedMemory() {
    if (object_ == nullptr) return;
    object_->~T();
    UnmapSharedMemory(object_, sizeof(T));
  }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  T* Get() const { return object_; }

 private:
  T* object_;
};

// A copy of this process that runs `work` and ends, for work shared through `SharedMemory`. The
// copy ends with this process if this one is killed. When the object goes, the copy is ended
// (killed if it still runs: the caller no longer needs its work, and it may have stalled) and
// waited for. When no process can be started, nothing runs: the caller's own work must cover it.
class HelperProcess {
 public:
  explicit HelperProcess(const std::function<void()>& work);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

 private:
  pid_t pid_ = -1;
  // The process itself rather than its number, so that the signal that ends it reaches no other
  // process, even when the system has reaped it and given its number away (where the caller
  // ignores SIGCHLD); -1 where the system has none.
  int pidFd_ = -1;
};
