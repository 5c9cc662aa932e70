// SPDX-License-Identifier: MIT
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

// Linux's numbers of the memory devices a test copies into its own directory, so that no test
// writes to, or could replace, the machine's own nodes.
struct DeviceNumber {
  unsigned major;
  unsigned minor;
};
inline constexpr DeviceNumber kNullDevice{1, 3};
inline constexpr DeviceNumber kFullDevice{1, 7};

// Makes a character device node at the path. False where the system will not make one (no
// privilege) or not open it there (a file system mounted without devices).
inline bool MakeCharacterDevice(const std::filesystem::path& path, DeviceNumber number) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(number.major, number.minor)) != 0) return false;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}
