// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string_view>

#include "model/ports/ports.h"

inline constexpr char kLetterheadFileName[] = "FILE.DAT";

// A directory of the file system as the workbench's directory: FILE.DAT lives in it.
class WorkingDirectory : public DirectoryPort {
 public:
  // The current directory unless another is named.
  explicit WorkingDirectory(std::filesystem::path path = ".");

  // Whatever FILE.DAT is (a device, a FIFO, a huge file), reading takes a bounded time and
  // memory. A file is read under its lock, so never while it is rewritten in place. A missing
  // file fails with 53, any other system error with its disk code.
  FileContents ReadLetterheadBytes() override;
  // The new contents go to a new file beside FILE.DAT (beside the link's target, when FILE.DAT
  // is a link, which stays) that is renamed over the old one only when complete, so a failed
  // write (61 disk full, 25 device fault, 70 permission denied, ...) leaves the old file as it
  // was. The file keeps its owner, group and permissions and its hard links: a file with several
  // links, or another user's that this user may write, is rewritten in place (see ReplaceFile).
  // A FIFO or a device at FILE.DAT is never replaced (75).
  void ReplaceLetterheadBytes(std::string_view bytes) override;

 private:
  std::filesystem::path path_;
};
