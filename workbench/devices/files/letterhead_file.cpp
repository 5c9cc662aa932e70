// SPDX-License-Identifier: MIT
#include "devices/files/letterhead_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "devices/files/file_lock.h"
#include "devices/files/open_file.h"
#include "devices/files/replace_file.h"
#include "model/failure/failure.h"

namespace {

// Reading stops after this long, whatever the file is: a device or a FIFO may never end.
constexpr int kReadLimitMilliseconds = 2000;

[[noreturn]] void FailWithSystemError(int systemError) {
  Fail(DiskFailureCode(systemError));
}

// Reads the file to its end, but no more than kMostBytesRead bytes and for no longer than
// kReadLimitMilliseconds, so a device or a FIFO cannot hold the workbench. A FIFO whose writer
// goes quiet ends with what it wrote by then.
FileContents ReadBounded(int descriptor) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(kReadLimitMilliseconds);
  FileContents contents;
  char buffer[65536];
  for (;;) {
    const std::size_t room = DirectoryPort::kMostBytesRead + 1 - contents.bytes.size();
    const ssize_t n = ::read(descriptor, buffer, std::min(sizeof buffer, room));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
      pollfd source{descriptor, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&source, 1, static_cast<int>(left.count())) == 0) break;
      continue;
    }
    if (n < 0) FailWithSystemError(errno);
    contents.bytes.append(buffer, static_cast<std::size_t>(n));
    if (contents.bytes.size() > DirectoryPort::kMostBytesRead) {
      contents.bytes.resize(DirectoryPort::kMostBytesRead);
      contents.cut = true;
      break;
    }
  }
  return contents;
}

}  // namespace

WorkingDirectory::WorkingDirectory(std::filesystem::path path) : path_(std::move(path)) {}

FileContents WorkingDirectory::ReadLetterheadBytes() {
  const std::filesystem::path path = path_ / kLetterheadFileName;
  OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Descriptor() < 0) {
    if (errno == ENOENT) Fail(error::kFileNotFound);
    FailWithSystemError(errno);
  }
  // Read under the lock that a rewrite in place holds, so never half rewritten.
  struct stat opened;
  if (::fstat(file.Descriptor(), &opened) == 0 && S_ISREG(opened.st_mode))
    LockFileWithin(file.Descriptor(), LOCK_SH, kLetterheadLockLimit);
  FileContents contents = ReadBounded(file.Descriptor());
  file.Close();
  return contents;
}

void WorkingDirectory::ReplaceLetterheadBytes(std::string_view bytes) {
  // A letterhead shared through a link is replaced where it lives, and the link stays.
  const std::filesystem::path target = LinkTarget(path_ / kLetterheadFileName);
  // A FIFO or a device is read, but never replaced by a file of its own.
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    Fail(error::kPathFileAccessError);
  if (const int systemError = ReplaceFile(target, bytes)) FailWithSystemError(systemError);
}
