// SPDX-License-Identifier: MIT
#include "devices/printing/print_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <thread>

#include "devices/files/open_file.h"
#include "devices/files/replace_file.h"
#include "model/failure/failure.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kLockRetry{20};

// Holds SIGPIPE back while a page is written, so that a reader that goes away is an error of
// the write and does not end the workbench; a SIGPIPE raised meanwhile is taken and dropped.
class BrokenPipeHeld {
 public:
  BrokenPipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~BrokenPipeHeld() {
    const timespec noWait{};
    while (sigtimedwait(&pipe_, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  BrokenPipeHeld(const BrokenPipeHeld&) = delete;
  BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
};

// Opens the file that bears the name now, creating it when missing. Nothing here waits: a
// FIFO that nobody reads is a printer that is not ready.
int OpenPrintFile(const std::string& path) {
  int fd;
  do
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fd;
  const int systemError = errno;
  struct stat info;
  if (systemError == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
    Fail(error::kDeviceTimeout);
  Fail(PrinterFailureCode(systemError));
}

// How long a page has been on its way; tells the watcher, once, that it is slow, and when it
// has ended.
class PageTimer {
 public:
  explicit PageTimer(PrintWatcher* watcher) : watcher_(watcher), start_(steady_clock::now()) {}
  ~PageTimer() {
    if (watcher_ != nullptr) watcher_->PageEnded(onTerminal);
  }
  PageTimer(const PageTimer&) = delete;
  PageTimer& operator=(const PageTimer&) = delete;

  void Check() {
    if (watcher_ == nullptr || told_ || steady_clock::now() - start_ < PrintFilePort::kSlowPage)
      return;
    told_ = true;
    watcher_->PageIsSlow();
  }
  // The longest a wait may last before Check has something to tell: the whole wait when there
  // is nothing left to tell.
  milliseconds Cap(milliseconds wait) const {
    if (watcher_ == nullptr || told_) return wait;
    const auto untilSlow =
        std::chrono::ceil<milliseconds>(start_ + PrintFilePort::kSlowPage - steady_clock::now());
    return std::clamp(untilSlow, milliseconds(0), wait);
  }

  bool onTerminal = false;

 private:
  PrintWatcher* watcher_;
  steady_clock::time_point start_;
  bool told_ = false;
};

// Takes the page lock, waiting while another workbench holds it, up to the limit. A file that
// cannot be locked at all is printed without the lock.
void LockForPage(int fd, milliseconds limit, PageTimer& timer) {
  const auto deadline = steady_clock::now() + limit;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (steady_clock::now() >= deadline) Fail(error::kDeviceTimeout);
    std::this_thread::sleep_for(kLockRetry);
    timer.Check();
  }
}

// Waits until the printer takes bytes again; one that takes none for the limit is not ready.
void WaitUntilWritable(int fd, milliseconds limit, PageTimer& timer) {
  const auto deadline = steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    if (left <= milliseconds(0)) Fail(error::kDeviceTimeout);
    pollfd printer{fd, POLLOUT, 0};
    const int ready = ::poll(&printer, 1, static_cast<int>(timer.Cap(left).count()));
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;  // the write says what it is
    timer.Check();
  }
}

// Writes the whole page, going on after a write that takes part of it.
void WritePage(const PrintFilePort::WriteCall& write, int fd, std::string_view page,
               milliseconds waitLimit, PageTimer& timer) {
  const BrokenPipeHeld held;
  while (!page.empty()) {
    const ssize_t written = write(fd, page.data(), page.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitUntilWritable(fd, waitLimit, timer);
        continue;
      }
      Fail(PrinterFailureCode(errno));
    }
    // A write that takes nothing would never finish; one that takes part goes on with the
    // rest, so a real fault shows on the next call with its own error.
    if (written == 0) Fail(error::kDeviceIoError);
    page.remove_prefix(static_cast<std::size_t>(written));
    timer.Check();
  }
}

// Where the page begins in a print file, once the page's lock is held: at the file's end. None
// for a FIFO or a device, whose reader keeps what it took.
std::optional<off_t> PageStart(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_size;
}

// Writes the page, or on a failure part-way cuts the file back to where the page began, so that
// a print file holds whole pages only and the next page starts on a fresh one.
void WriteWholePage(const PrintFilePort::WriteCall& write, int fd, std::string_view page,
                    milliseconds waitLimit, PageTimer& timer) {
  const std::optional<off_t> start = PageStart(fd);
  try {
    WritePage(write, fd, page, waitLimit, timer);
  } catch (...) {
    if (start) ::ftruncate(fd, *start);
    throw;
  }
}

}  // namespace

PrintFilePort::PrintFilePort(std::string path, PageCopy copy, WriteCall write)
    : path_(std::move(path)),
      copy_(std::move(copy)),
      write_(write != nullptr ? std::move(write) : ::write) {}

PrintFilePort::~PrintFilePort() {
  Close();
}

void PrintFilePort::Send(std::string_view bytes) {
  pages_.Add(bytes, [this](const std::string& page) { PrintPage(page, true); });
}

void PrintFilePort::Close() {
  const std::string page = pages_.TakeRest();
  if (page.empty()) return;
  try {
    PrintPage(page, false);
  } catch (const Failure&) {
    // The program is ending and has nowhere left to report the failure.
  }
}

void PrintFilePort::PrintPage(std::string_view page, bool copy) {
  PageTimer timer(watcher_);
  {
    const OpenFile file(OpenPrintFile(path_));
    timer.onTerminal = ::isatty(file.Descriptor()) == 1;
    LockForPage(file.Descriptor(), waitLimit_, timer);
    WriteWholePage(write_, file.Descriptor(), page, waitLimit_, timer);
  }  // closing the print file drops the page lock before the copy is made
  if (!copy || !copy_) return;
  if (printout_) {
    printout_->append(page);
    return;
  }
  Copy(page);
}

void PrintFilePort::BeginPrintout() {
  printout_.emplace();
}

void PrintFilePort::EndPrintout() {
  if (!printout_) return;
  const std::string printout = std::move(*printout_);
  printout_.reset();
  if (!printout.empty() && copy_) Copy(printout);
}

void PrintFilePort::Copy(std::string_view pages) {
  // The pages are printed whatever becomes of their copy: any failure of the copy is the copy's.
  try {
    copy_(pages);
  } catch (const Failure& failure) {
    if (failure.printCopy) throw;
    FailPrintCopy(failure.code, failure.about);
  } catch (const std::bad_alloc&) {
    FailPrintCopy(error::kOutOfMemory);
  } catch (const std::exception&) {
    FailPrintCopy(error::kDeviceIoError);
  }
}

int PrinterFailureCode(int systemError) {
  switch (systemError) {
    case ENXIO:
    case ENODEV:
      return error::kDeviceUnavailable;
    case EAGAIN:
    case EBUSY:
    case EPIPE:
      return error::kDeviceTimeout;
    default:
      break;
  }
  // The file's causes are named as the disk names them; a printer with no room is out of paper.
  const int code = DiskFailureCode(systemError);
  return code == error::kDiskFull ? error::kOutOfPaper : code;
}
