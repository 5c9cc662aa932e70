#include "devices/printing/print_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "devices/files/open_file.h"
#include "devices/files/replace_file.h"
#include "model/failure/failure.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kFormFeed = '\f';
constexpr char kLineFeed = '\n';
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

// Takes the page lock, waiting while another workbench holds it, up to the limit. A file that
// cannot be locked at all is printed without the lock.
void LockForPage(int fd, milliseconds limit) {
  const auto deadline = steady_clock::now() + limit;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (steady_clock::now() >= deadline) Fail(error::kDeviceTimeout);
    std::this_thread::sleep_for(kLockRetry);
  }
}

// Waits until the printer takes bytes again; one that takes none for the limit is not ready.
void WaitUntilWritable(int fd, milliseconds limit) {
  pollfd printer{fd, POLLOUT, 0};
  int ready;
  do ready = ::poll(&printer, 1, static_cast<int>(limit.count()));
  while (ready < 0 && errno == EINTR);
  if (ready == 0) Fail(error::kDeviceTimeout);
}

// The whole print file, read through a descriptor of its own, when it is a regular file that
// still bears the name; nothing for a FIFO or a device, whose bytes are gone once sent.
std::optional<std::string> ReadBack(int printFile, const std::string& path) {
  struct stat written;
  if (::fstat(printFile, &written) != 0 || !S_ISREG(written.st_mode)) return std::nullopt;
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat read;
  if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &read) != 0)
    FailPrintCopy(DiskFailureCode(errno));
  if (read.st_dev != written.st_dev || read.st_ino != written.st_ino) return std::nullopt;
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
    if (got == 0) return contents;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailPrintCopy(DiskFailureCode(errno));
    contents.append(buffer, static_cast<std::size_t>(got));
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
  for (const char byte : bytes) {
    page_ += byte;
    if (byte == kFormFeed) formFeedSent_ = true;
    if (byte != kLineFeed || !formFeedSent_) continue;
    // The page leaves the buffer before it is printed: a failed page is not sent again.
    const std::string page = std::move(page_);
    page_.clear();
    formFeedSent_ = false;
    PrintPage(page);
  }
}

void PrintFilePort::Close() {
  if (page_.empty()) return;
  const std::string page = std::move(page_);
  page_.clear();
  formFeedSent_ = false;
  try {
    PrintPage(page);
  } catch (const Failure&) {
    // The program is ending and has nowhere left to report the failure.
  }
}

void PrintFilePort::PrintPage(std::string_view page) {
  const OpenFile file(OpenPrintFile(path_));
  LockForPage(file.Descriptor(), waitLimit_);
  WritePage(file.Descriptor(), page);
  if (!copy_) return;
  if (const std::optional<std::string> printed = ReadBack(file.Descriptor(), path_))
    copy_(*printed);
}

void PrintFilePort::WritePage(int fd, std::string_view page) const {
  const BrokenPipeHeld held;
  while (!page.empty()) {
    const ssize_t written = write_(fd, page.data(), page.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitUntilWritable(fd, waitLimit_);
        continue;
      }
      Fail(PrinterFailureCode(errno));
    }
    // A write that takes nothing would never finish; one that takes part goes on with the
    // rest, so a real fault shows on the next call with its own error.
    if (written == 0) Fail(error::kDeviceIoError);
    page.remove_prefix(static_cast<std::size_t>(written));
  }
}

int PrinterFailureCode(int systemError) {
  switch (systemError) {
    case ENOSPC:
      return error::kOutOfPaper;
    case EIO:
      return error::kDeviceFault;
    case EPERM:
    case EROFS:
    case EACCES:
      return error::kPermissionDenied;
    case ENXIO:
    case ENODEV:
      return error::kDeviceUnavailable;
    case EAGAIN:
    case EBUSY:
    case EPIPE:
      return error::kDeviceTimeout;
    default:
      return error::kDeviceIoError;
  }
}
