// SPDX-License-Identifier: MIT
#include "counter/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "counter/ansi_output.h"
#include "counter/messages.h"
#include "counter/scanner.h"

namespace {

// Opens the file for reading; -1 when it cannot be opened or is a directory.
int OpenSource(const std::string& fileName) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The exit code of the run, 1 when the output failed; the failure is told on standard error,
// as cat and wc do.
int ExitCode(int code) {
  const int error = OutputError();
  if (error == 0) return code;
  const std::string line = std::string("VENTRIK: write error: ") + std::strerror(error) + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  return 1;
}

// A count of processes written in decimal digits, from 1 up to the most a scan may use; 0 for
// anything else.
std::size_t ProcessCount(std::string_view text) {
  constexpr std::size_t kMostProcesses = 4096;
  std::size_t count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return 0;
    count = std::min(kMostProcesses + 1, count * 10 + static_cast<std::size_t>(digit - '0'));
  }
  return count <= kMostProcesses ? count : 0;
}

// The scan as the environment asks for it, so that benchmarks and tests can take each way of
// scanning on its own (the counts never differ): VENTRIK_KERNEL names a kernel, and
// VENTRIK_PROCESSES=N shares a large file among N processes (1 keeps it to this one). An unknown
// name, a kernel this processor lacks, or anything but a number from 1 on leaves the default.
ScanOptions ScanOptionsFromEnvironment() {
  ScanOptions options;
  if (const char* name = std::getenv("VENTRIK_KERNEL")) {
    for (const ClassifyKernel kernel : SupportedKernels()) {
      if (std::string_view(name) == KernelName(kernel)) options.kernel = kernel;
    }
  }
  if (const char* processes = std::getenv("VENTRIK_PROCESSES")) {
    options.processes = ProcessCount(processes);
  }
  return options;
}

int Count(const std::string& fileName, const std::string& shownName) {
  ShowOpening(shownName);
  const int fd = OpenSource(fileName);
  if (fd < 0) {
    ShowCantOpen(shownName);
    return 1;
  }
  ShowOpen(shownName);
  const std::optional<SourceCounts> counts = ScanSource(fd, ScanOptionsFromEnvironment());
  close(fd);
  if (!counts) {
    // A read that fails part-way ends as a file that does not open. The message ends in the
    // column where the "is OPEN" line ends, so it covers that line.
    ShowCantOpen(shownName);
    return 1;
  }
  ShowCounts(*counts);
  return 0;
}

}  // namespace

std::string FileNameFrom(int argc, const char* const* argv) {
  return argc >= 2 && argv[1] != nullptr ? argv[1] : "";
}

int RunCounter(int argc, const char* const* argv, TextEncoding locale) {
  SetOutputEncoding(locale);
  const std::string fileName = FileNameFrom(argc, argv);
  ShowBanner();
  if (fileName.empty()) {
    ShowUsage();
    return ExitCode(0);
  }
  return ExitCode(Count(fileName, ShownFileName(fileName, locale)));
}
