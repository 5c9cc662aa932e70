#include "command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "messages.h"
#include "scanner.h"

namespace {

// Opens the file for reading; -1 when it cannot be opened or is a directory.
int OpenSource(const std::string& file_name) {
  const int fd = open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string FileNameFrom(int argc, const char* const* argv) {
  return argc >= 2 && argv[1] != nullptr ? argv[1] : "";
}

int RunCounter(int argc, const char* const* argv) {
  const std::string file_name = FileNameFrom(argc, argv);
  ShowBanner();
  if (file_name.empty()) {
    ShowUsage();
    return 0;
  }
  ShowOpening(file_name);
  const int fd = OpenSource(file_name);
  if (fd < 0) {
    ShowCantOpen(file_name);
    return 1;
  }
  ShowOpen(file_name);
  const std::optional<SourceCounts> counts = ScanSource(fd);
  close(fd);
  if (!counts) {
    // A read that fails part-way ends as a file that does not open. The message ends in the
    // column where the "is OPEN" line ends, so it covers that line.
    ShowCantOpen(file_name);
    return 1;
  }
  ShowCounts(*counts);
  return 0;
}
