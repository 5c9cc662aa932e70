// VENTRIK's block scanner counts exactly as the plain byte-by-byte reading of the rules does: with
// every kernel this processor runs, reading in blocks of a size chosen by the input, and mapping
// the file in windows of a size chosen by the input, whole or in parts scanned by two processes.
// The input is also repeated into blocks long enough to be cut into slices, and counted by every
// kernel's block counter.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "block_counter.h"
#include "reference_scan.h"
#include "scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t blockSize = data[0] < 200 ? 1 + data[0] : kScanBlockSize;
  const std::size_t windowSize = 1 + 3 * std::size_t{data[1]};
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  const SourceCounts expected = ReferenceScan(file);

  const int fd = memfd_create("basic", MFD_CLOEXEC);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
    std::abort();
  const auto scan = [&](const ScanOptions& options) {
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    const auto counts = ScanSource(fd, options);
    if (!counts || !(*counts == expected)) std::abort();
  };
  // Every kernel reads the file in blocks; the fastest also maps it (a file larger than a block),
  // whole and in parts.
  for (const ClassifyKernel kernel : SupportedKernels()) {
    scan({blockSize, kernel, windowSize, kSplitScanFrom});
  }
  scan({kScanBlockSize, SupportedKernels().back(), windowSize, kSplitScanFrom});
  scan({0, SupportedKernels().back(), windowSize, kSplitScanFrom});
  scan({0, SupportedKernels().back(), windowSize, 0});
  close(fd);

  if (file.empty()) return 0;
  const std::size_t sliceBlock = 8 * 512 + 67 * std::size_t{data[0]};
  std::string repeated;
  while (repeated.size() < 2 * sliceBlock + data[1]) repeated += file;
  const SourceCounts expectedRepeated = ReferenceScan(repeated);
  for (const ClassifyKernel kernel : SupportedKernels()) {
    const BlockCounter count = BlockCounterFor(kernel);
    ScanState state;
    const auto* bytes = reinterpret_cast<const unsigned char*>(repeated.data());
    for (std::size_t done = 0; done < repeated.size(); done += sliceBlock) {
      if (!count(state, bytes + done, std::min(sliceBlock, repeated.size() - done))) break;
    }
    if (!(state.counts == expectedRepeated)) std::abort();
  }
  return 0;
}
