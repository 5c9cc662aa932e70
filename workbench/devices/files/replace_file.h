// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string_view>

// Replaces the file at the path with the bytes and never leaves it empty or half written: the
// bytes go to a new file created exclusively under a unique name in the same directory (so no
// planted link is followed and no other run shares it), are flushed to the disk, and the new
// file is renamed over the old one. A symbolic link at the path is itself replaced, by a file
// with the permissions of the one it leads to. The new file keeps the old one's owner, group and
// permissions, or takes those of any new file.
// A file with more than one hard link stays one file, and so does a file this user may write but
// not give that owner or group (another user's, in a shared folder): it is rewritten in place,
// under its lock (which readers take too: see file_lock.h), after its old contents are flushed to
// a backup beside it (path.XXXXXX.old), which is removed once the file is written and which a
// crash part-way leaves behind. A failed write is undone from the backup.
// Returns 0 or the system error.
int ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// The file a chain of symbolic links at the path ends in (the path itself when it is no link),
// so that a file shared through a link is replaced where it lives and the link stays.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

// The failure code of a system error on the disk: 61 disk full, 25 device fault, 70 permission
// denied, 75 path/file access error, 76 path not found, 67 too many files, else 57.
int DiskFailureCode(int systemError);
