// SPDX-License-Identifier: MIT
// VENTRIK's reading of a file counts exactly as the plain byte-by-byte reading of the rules does:
// read in blocks of a size chosen by the input, mapped in windows of a size chosen by the input,
// whole or in parts scanned by two and by three processes and joined. Each input costs system
// calls and further processes: fewer, larger inputs than the block counter's target.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "counter/scanner.h"
#include "reference_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t blockSize = data[0] < 200 ? 1 + data[0] : kScanBlockSize;
  const std::size_t windowSize = 1 + 3 * std::size_t{data[1]};
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  const SourceCounts expected = ReferenceScan(file);

  const int fd = memfd_create("basic", MFD_CLOEXEC);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    std::abort();
  }
  const auto scan = [&](const ScanOptions& options) {
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    const auto counts = ScanSource(fd, options);
    if (!counts || !(*counts == expected)) std::abort();
  };
  const ClassifyKernel fastest = FastestKernel();
  scan({blockSize, fastest, windowSize, kSplitScanFrom});  // read, or mapped whole
  scan({0, fastest, windowSize, kSplitScanFrom});          // mapped whole
  scan({0, fastest, windowSize, 0});                       // mapped in parts
  scan({0, fastest, windowSize, 0, 3});                    // in parts by three processes
  close(fd);
  return 0;
}
