// SPDX-License-Identifier: MIT
// VENTRIK's kernels count a block held in memory exactly as the plain byte-by-byte reading of the
// rules does, whichever way the bytes are handed over: every kernel this processor runs, in blocks
// of a size chosen by the input, and the lanes kernel also with slices short enough that small
// inputs are cut into them and joined. No system call: many inputs a second.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "counter/block_counter.h"
#include "counter/scanner.h"
#include "reference_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the blocks, the second the slices of the lanes kernel.
  // (Blocks of a few bytes all end in the portable scan of a short tail, whatever the kernel.)
  const std::size_t blockSize = 1 + 5 * std::size_t{data[0]};
  const std::size_t slice = 64 * (1 + std::size_t{data[1]} % 8);
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  const SourceCounts expected = ReferenceScan(file);
  static const std::vector<ClassifyKernel> kKernels = SupportedKernels();
  for (const ClassifyKernel kernel : kKernels) {
    if (!(CountInBlocks(BlockCounterFor(kernel), file, blockSize) == expected)) std::abort();
    if (kernel == ClassifyKernel::kAvx512Lanes) {
      const BlockCounter inShortSlices = [](ScanState& state, const unsigned char* bytes,
                                            std::size_t length) {
        return CountBlockInLanes(state, bytes, length, {64, 64});
      };
      if (!(CountInBlocks(inShortSlices, file, file.size() + 1) == expected)) std::abort();
      ScanState state;
      CountBlockInLanes(state, reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                        {64, slice});
      if (!(state.counts == expected)) std::abort();
    }
  }
  return 0;
}
