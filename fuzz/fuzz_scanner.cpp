// VENTRIK's block scanner, with every kernel this processor runs and a block size chosen by the
// input, counts exactly as the plain byte-by-byte reading of the rules does.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reference_scan.h"
#include "scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t blockSize = data[0] < 200 ? 1 + data[0] : kScanBlockSize;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const SourceCounts expected = ReferenceScan(file);

  const int fd = memfd_create("basic", MFD_CLOEXEC);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
    std::abort();
  for (const ClassifyKernel kernel : SupportedKernels()) {
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    const auto counts = ScanSource(fd, {blockSize, kernel});
    if (!counts || !(*counts == expected)) std::abort();
  }
  close(fd);
  return 0;
}
