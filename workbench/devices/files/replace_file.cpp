#include "devices/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "model/failure/failure.h"

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows before it reports a loop
constexpr mode_t kNewFileMode = 0666;

// The permissions of a new file under the process's file creation mask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// Writes all the bytes, going on after a write that takes only part of them.
int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;  // nothing more is taken
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

int ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string newPath = path.string() + ".XXXXXX";
  const int descriptor = ::mkostemp(newPath.data(), O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat old;
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
  int systemError = ::fchmod(descriptor, mode) == 0 ? 0 : errno;
  if (systemError == 0) systemError = WriteAll(descriptor, bytes);
  if (systemError == 0 && ::fsync(descriptor) != 0) systemError = errno;
  if (::close(descriptor) != 0 && systemError == 0) systemError = errno;
  if (systemError == 0 && ::rename(newPath.c_str(), path.c_str()) != 0) systemError = errno;
  if (systemError != 0) {
    ::unlink(newPath.c_str());
    return systemError;
  }
  // Make the rename itself durable; the new file is in place whether or not this succeeds.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
  return 0;
}

int DiskFailureCode(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return error::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error::kDiskFull;
    case EIO:
      return error::kDeviceFault;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return error::kPermissionDenied;
    case EISDIR:
      return error::kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return error::kTooManyFiles;
    default:
      return error::kDeviceIoError;
  }
}

std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) break;
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}
