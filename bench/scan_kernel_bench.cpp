// SPDX-License-Identifier: MIT
// Times each scan kernel over a BASIC file held in memory, one thread (in processor time), in the
// blocks the file reader hands over (or in blocks of the given size, to see how short ones fare).
// Prints the median throughput of several runs (and the best, which a busy machine disturbs least)
// and the counts, which must agree between kernels. With --kernels it names the kernels this
// processor runs.
//   scan_kernel_bench FILE [runs, default 7] [block size in bytes]
//   scan_kernel_bench --kernels
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "counter/block_counter.h"

namespace {

// The processor time this thread has used: other work on the machine disturbs it far less than
// the time on the clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--kernels") {
    for (const ClassifyKernel kernel : SupportedKernels()) printf("%s\n", KernelName(kernel));
    return 0;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: scan_kernel_bench FILE [runs] [block size]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
  const std::size_t blockSize = argc > 3 ? std::max(1L, atol(argv[3])) : kScanBlockSize;
  printf("%zu bytes in blocks of %zu, median of %d runs\n", file.size(), blockSize, runs);
  for (const ClassifyKernel kernel : SupportedKernels()) {
    const BlockCounter count = BlockCounterFor(kernel);
    std::vector<double> seconds;
    SourceCounts counts;
    for (int run = 0; run < runs; ++run) {
      const double began = ThreadSeconds();
      counts = CountInBlocks(count, file, blockSize);
      seconds.push_back(ThreadSeconds() - began);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double gigabytes = static_cast<double>(file.size()) / 1e9;
    printf("%-12s %6.2f GB/s (best %6.2f)  %8.2f ms   lines %llu, colons %llu\n",
           KernelName(kernel), gigabytes / median, gigabytes / seconds.front(), median * 1e3,
           static_cast<unsigned long long>(counts.lines),
           static_cast<unsigned long long>(counts.colons));
  }
  return 0;
}
