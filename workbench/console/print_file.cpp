#include "console/print_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"

PrintFilePort::PrintFilePort(std::string path, WriteCall write)
    : path_(std::move(path)), write_(write != nullptr ? write : ::write) {}

PrintFilePort::~PrintFilePort() {
  Close();
}

void PrintFilePort::Send(std::string_view bytes) {
  if (fd_ < 0) {
    do fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) Fail(PrinterFailureCode(errno));
  }
  while (!bytes.empty()) {
    const ssize_t written = write_(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(PrinterFailureCode(errno));
    }
    // A write that takes nothing would never finish; one that takes part goes on with the
    // rest, so a real fault shows on the next call with its own error.
    if (written == 0) Fail(error::kDeviceIoError);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PrintFilePort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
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
      return error::kDeviceTimeout;
    default:
      return error::kDeviceIoError;
  }
}
