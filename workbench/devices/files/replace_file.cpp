// SPDX-License-Identifier: MIT
#include "devices/files/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "devices/files/file_lock.h"
#include "devices/files/open_file.h"
#include "model/failure/failure.h"

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows before it reports a loop
constexpr mode_t kNewFileMode = 0666;
constexpr char kNewFileSuffix[] = ".XXXXXX";
constexpr char kBackupSuffix[] = ".XXXXXX.old";
constexpr int kBackupSuffixFixedLength = 4;  // ".old", after the unique part

// The permissions of a new file under the process's file creation mask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

// Gives a new file the owner, group and permissions of the file it stands in for. Returns 0 or
// the system error, EPERM when this user may not give the file that owner or group.
int TakeOwnerAndMode(int descriptor, const struct stat& old) {
  struct stat now;
  if (::fstat(descriptor, &now) != 0) return errno;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(descriptor, old.st_uid, old.st_gid) != 0)
    return errno;
  return ::fchmod(descriptor, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Writes all the bytes from where the file stands, going on after a write that takes only part.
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

// Makes the file hold exactly the bytes, from its start, and flushes it to the disk.
int Overwrite(int descriptor, std::string_view bytes) {
  if (::lseek(descriptor, 0, SEEK_SET) != 0) return errno;
  if (const int systemError = WriteAll(descriptor, bytes)) return systemError;
  if (::ftruncate(descriptor, static_cast<off_t>(bytes.size())) != 0) return errno;
  return ::fsync(descriptor) == 0 ? 0 : errno;
}

// Copies the whole of one open file into another from their starts, ends the target where the
// source ends, and flushes the target to the disk.
int CopyContents(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return errno;
  char buffer[65536];
  off_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    const std::string_view part(buffer, static_cast<std::size_t>(got));
    if (const int systemError = WriteAll(to, part)) return systemError;
    copied += got;
  }
  if (::ftruncate(to, copied) != 0) return errno;
  return ::fsync(to) == 0 ? 0 : errno;
}

// Flushes a directory, so that a name made or changed in it lasts through a crash.
void FlushFolder(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  OpenFile directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Descriptor() >= 0) ::fsync(directory.Descriptor());
}

// The new contents go to a new file beside the old one, which is renamed over it when complete.
int ReplaceByRename(const std::filesystem::path& path, const struct stat* old,
                    std::string_view bytes) {
  std::string newPath = path.string() + kNewFileSuffix;
  const int descriptor = ::mkostemp(newPath.data(), O_CLOEXEC);
  if (descriptor < 0) return errno;
  int systemError = 0;
  if (old != nullptr)
    systemError = TakeOwnerAndMode(descriptor, *old);
  else if (::fchmod(descriptor, NewFileMode()) != 0)
    systemError = errno;
  if (systemError == 0) systemError = WriteAll(descriptor, bytes);
  if (systemError == 0 && ::fsync(descriptor) != 0) systemError = errno;
  if (::close(descriptor) != 0 && systemError == 0) systemError = errno;
  if (systemError == 0 && ::rename(newPath.c_str(), path.c_str()) != 0) systemError = errno;
  if (systemError != 0) {
    ::unlink(newPath.c_str());
    return systemError;
  }
  // Make the rename itself durable; the new file is in place whether or not this succeeds.
  FlushFolder(path);
  return 0;
}

// A file with several hard links is rewritten in place, the only way all its names keep seeing
// one file; so is a file this user may write but not give away. Its old contents are first
// copied to a backup beside it and flushed, name included, so that at every moment either the
// file or the backup holds a whole letterhead: a crash part-way leaves the backup; a failed
// write is undone from it. The backup is removed once the file holds the new bytes on the disk
// (or the old ones again). The whole rewrite is under the file's lock, which readers take too,
// so that none of them sees it half done.
int RewriteInPlace(const std::filesystem::path& path, const struct stat& old,
                   std::string_view bytes) {
  OpenFile file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (file.Descriptor() < 0) return errno;
  LockFileWithin(file.Descriptor(), LOCK_EX, kLetterheadLockLimit);
  struct stat opened;
  if (::fstat(file.Descriptor(), &opened) != 0) return errno;
  if (!S_ISREG(opened.st_mode)) return EISDIR;

  std::string backupPath = path.string() + kBackupSuffix;
  OpenFile backup(::mkostemps(backupPath.data(), kBackupSuffixFixedLength, O_CLOEXEC));
  if (backup.Descriptor() < 0) return errno;
  // The backup is the file's owner's to read back; where it cannot be given that owner, it keeps
  // the permissions of a new unique file, private to this user.
  TakeOwnerAndMode(backup.Descriptor(), old);
  int systemError = CopyContents(file.Descriptor(), backup.Descriptor());
  if (systemError == 0) systemError = backup.Close();
  if (systemError != 0) {
    ::unlink(backupPath.c_str());
    return systemError;
  }
  FlushFolder(path);

  systemError = Overwrite(file.Descriptor(), bytes);
  if (systemError != 0) {
    const OpenFile saved(::open(backupPath.c_str(), O_RDONLY | O_CLOEXEC));
    // Undone, the file is as it was and the backup is no longer needed; otherwise the backup
    // stays, the one whole copy of the old contents.
    if (saved.Descriptor() < 0 || CopyContents(saved.Descriptor(), file.Descriptor()) != 0)
      return systemError;
  }
  ::unlink(backupPath.c_str());
  return systemError;
}

}  // namespace

int ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  struct stat here;
  if (::lstat(path.c_str(), &here) != 0) {
    if (errno != ENOENT) return errno;
    return ReplaceByRename(path, nullptr, bytes);
  }
  if (S_ISLNK(here.st_mode)) {
    // The link itself is replaced, by a file like the one it leads to, or like any new file
    // when it leads nowhere.
    struct stat linked;
    if (::stat(path.c_str(), &linked) == 0) return ReplaceByRename(path, &linked, bytes);
    return errno == ENOENT ? ReplaceByRename(path, nullptr, bytes) : errno;
  }
  if (S_ISREG(here.st_mode) && here.st_nlink > 1) return RewriteInPlace(path, here, bytes);
  const int systemError = ReplaceByRename(path, &here, bytes);
  // A new file this user may not give the old one's owner or group (another user's file in a
  // shared folder), or may not rename over it: the file is rewritten in place, which keeps them.
  if (systemError == EPERM && S_ISREG(here.st_mode)) return RewriteInPlace(path, here, bytes);
  return systemError;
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
